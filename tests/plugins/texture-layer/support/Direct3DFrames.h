// Frames of the engine's own Direct3D frame buffer with the real Pellumar: a recording script
// runs a hook in each frame on the frame thread, and the hook reads what the device drew.
#pragma once

#include "Brackwen.h"
#include "TestHost.h"
#include "Texture.h"
#include "TextureLayerRecord.h"

#include <d3d9.h>
#include <vector>

namespace texturetest {

// The root layer the script received.
inline LayerRecord* ScriptRoot() {
    const auto calls = recording::Calls("script", "Initialize");
    return calls.empty() ? nullptr : reinterpret_cast<LayerRecord*>(calls[0].b);
}

// The device behind a texture layer, through its texture; null without one.
inline IDirect3DDevice9* DeviceOf(LayerRecord* layer) {
    d3d9::Texture* texture =
        layer ? reinterpret_cast<TextureLayerRecord*>(layer)->texture : nullptr;
    IDirect3DDevice9* device = nullptr;
    if (texture && texture->DeviceTexture())
        texture->DeviceTexture()->GetDevice(&device);
    if (device)
        device->Release(); // the frame buffer keeps it
    return device;
}

// The current render target (the back buffer while a frame is drawn), rows top first.
struct Readback {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Readback ReadRenderTarget(IDirect3DDevice9* device) {
    Readback result;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (!device || FAILED(device->GetRenderTarget(0, &target)))
        return result;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            result.width = static_cast<int>(desc.Width);
            result.height = static_cast<int>(desc.Height);
            for (UINT y = 0; y < desc.Height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
                result.pixels.insert(result.pixels.end(), row, row + desc.Width);
            }
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    target->Release();
    return result;
}

// What the window shows, read with GDI from its client area.
inline uint32_t WindowPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// Runs `frames` frames of the Direct3D frame buffer on a frame of the given size, calling
// hook(frame) inside each; false when the loop could not start or did not end.
inline bool RunDirect3DFrames(TestHostWindow& host, int width, int height, int frames,
                              void(__cdecl* hook)(int)) {
    recording::Reset();
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    recording::Behaviour().stopAfterFrames = frames;
    recording::Behaviour().onUpdateFrame = hook;
    if (InitializeDesplay(host.Window(), 3) != 1)
        return false;
    SetFrameSize(width, height);
    SetMaxFPS(0);
    int result = 0;
    host.Invoke([&] { result = InitializeScripter(0); });
    const bool ended = result == 1 && host.WaitForDestroy(60000);
    host.Invoke([] { TerminateScripter(); });
    TerminateDesplay();
    return ended;
}

} // namespace texturetest
