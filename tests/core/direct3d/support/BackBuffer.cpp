/*
 * Copies the device's current render target into a vector, by way of a system memory surface that
 * the CPU can lock.
 */
#include "BackBuffer.h"

#include <cstring>

std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device, UINT& width, UINT& height) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetRenderTarget(0, &target)))
        return pixels;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a destination of the same size and format, so both come from the
    // target's description.
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // Width and height are written only once the lock succeeds.
            width = desc.Width;
            height = desc.Height;
            pixels.resize(width * height);
            // Copied row by row, as Pitch may exceed width * 4.
            for (UINT y = 0; y < height; ++y)
                std::memcpy(&pixels[y * width],
                            static_cast<const char*>(locked.pBits) + y * locked.Pitch, width * 4);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    target->Release();
    return pixels;
}
