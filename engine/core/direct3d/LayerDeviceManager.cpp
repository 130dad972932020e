/*
 * Gives layer modules one manager whose address stays the same while the frame buffer behind it
 * comes and goes. Calls that need a device load an atomic target and pass on to it, or answer with
 * a fixed default when it is null; the two text lookups do not use it. ForwardLayerModulesTo sets
 * the target and StopForwardingTo clears it.
 */
#include "direct3d/LayerDeviceManager.h"

#include "direct3d/D3d9Texts.h"

#include <atomic>
#include <cstring>
#include <type_traits>

namespace d3d9 {

namespace {

class ForwardingManager final : public ID3d9Manager {
public:
    D3DFORMAT SelectFormat(FormatClass formatClass, D3DFORMAT hint) override {
        // Loaded once into a local, so a target cleared by another thread cannot turn null between
        // the test and the call.
        ID3d9Manager* t = target.load();
        return t ? t->SelectFormat(formatClass, hint) : D3DFMT_UNKNOWN;
    }
    const wchar_t* GetFormatName(D3DFORMAT format) override { return FormatName(format); }
    const wchar_t* GetErrorText(HRESULT code) override { return ErrorText(code); }
    bool CopyDeviceInfo(DeviceInfo* info) override {
        if (!info)
            return false;
        if (ID3d9Manager* t = target.load())
            return t->CopyDeviceInfo(info);
        // Zeroed so that a caller who ignores the result reads no leftovers.
        std::memset(info, 0, sizeof *info);
        return false;
    }
    IDirect3DDevice9* GetDevice() override {
        ID3d9Manager* t = target.load();
        return t ? t->GetDevice() : nullptr;
    }
    void GetScreenMatrix(D3DXMATRIX* matrix) override {
        if (!matrix)
            return;
        if (ID3d9Manager* t = target.load())
            t->GetScreenMatrix(matrix);
        else
            D3DXMatrixIdentity(matrix);
    }
    LayerRecord* GetRootLayer() override {
        ID3d9Manager* t = target.load();
        return t ? t->GetRootLayer() : nullptr;
    }

    std::atomic<ID3d9Manager*> target{nullptr};
};

// Layer modules may call it from their Terminate while the library unloads.
static_assert(std::is_trivially_destructible<ForwardingManager>::value,
              "the manager is never torn down");

ForwardingManager& Forwarding() {
    static ForwardingManager manager;
    return manager;
}

} // namespace

ID3d9Manager& LayerModulesDeviceManager() {
    return Forwarding();
}

void ForwardLayerModulesTo(ID3d9Manager* target) {
    Forwarding().target = target;
}

void StopForwardingTo(ID3d9Manager* target) {
    // When B has already replaced A, a late stop for A finds B and changes nothing. A failed
    // exchange writes only to the local parameter.
    Forwarding().target.compare_exchange_strong(target, nullptr);
}

} // namespace d3d9
