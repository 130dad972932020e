#pragma once

#include <cstdint>
#include <d3d9.h>
#include <vector>

// The device's render target 0, read back into system memory; empty when it cannot be read.
std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device, UINT& width, UINT& height);
