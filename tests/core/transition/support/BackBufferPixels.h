/*
 * Reads the back buffer through a copy in system memory, because a render target generally cannot
 * be locked directly; once the buffer is obtained, a failing step skips the rest but still reaches
 * the releases.
 */
#pragma once

// The top-left width × height pixels of a device's back buffer as opaque 0xAARRGGBB rows,
// top row first; empty when they cannot be read.

#include <cstdint>
#include <d3d9.h>
#include <vector>

inline std::vector<uint32_t> BackBufferPixels(IDirect3DDevice9* device, int width, int height) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    D3DSURFACE_DESC desc;
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a destination of the same size and format, so the whole buffer is
    // copied and cropped only while reading.
    if (SUCCEEDED(back->GetDesc(&desc)) && static_cast<int>(desc.Width) >= width &&
        static_cast<int>(desc.Height) >= height &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            for (int y = 0; y < height; ++y) {
                // Pitch counts bytes and may exceed width × 4, so each row is located by it.
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < width; ++x)
                    pixels.push_back(row[x] | 0xFF000000u);
            }
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    back->Release();
    return pixels;
}
