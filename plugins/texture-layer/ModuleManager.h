#pragma once

#include "BrackwenD3d9.h"

#include <cstdint>

// The one piece of module state: the device manager that Initialize stored.
namespace pellumar {

d3d9::ID3d9Manager* Manager();
// Keeps the first non-null manager; false for null or when one is already kept.
bool StoreManager(d3d9::ID3d9Manager* manager);
// The manager's device; null without a manager or a device.
IDirect3DDevice9* Device();
// The largest side a texture may have on this device.
uint32_t MaxTextureWidth();
uint32_t MaxTextureHeight();

} // namespace pellumar
