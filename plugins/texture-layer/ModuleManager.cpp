#include "ModuleManager.h"

namespace pellumar {
namespace {

d3d9::ID3d9Manager* storedManager = nullptr;

// Without the device's record the limit is one every Direct3D 9 device meets.
constexpr uint32_t FallbackLimit = 2048;
// Keeps the doubling of a side inside 32 bits.
constexpr uint32_t LargestLimit = 1u << 30;

uint32_t Limit(uint32_t DeviceInfo::*side) {
    DeviceInfo info = {};
    if (!storedManager || !storedManager->CopyDeviceInfo(&info) || info.*side == 0)
        return FallbackLimit;
    return info.*side < LargestLimit ? info.*side : LargestLimit;
}

} // namespace

d3d9::ID3d9Manager* Manager() {
    return storedManager;
}

bool StoreManager(d3d9::ID3d9Manager* manager) {
    if (!manager || storedManager)
        return false;
    storedManager = manager;
    return true;
}

IDirect3DDevice9* Device() {
    return storedManager ? storedManager->GetDevice() : nullptr;
}

uint32_t MaxTextureWidth() {
    return Limit(&DeviceInfo::maxTextureWidth);
}

uint32_t MaxTextureHeight() {
    return Limit(&DeviceInfo::maxTextureHeight);
}

} // namespace pellumar
