// A real Direct3D 9 device on a window of the test, and a seven-slot manager over it that the
// texture code reaches exactly as it reaches the engine's.
#pragma once

#include "BrackwenD3d9.h"
#include "ChannelDistance.h"

#include <cstdint>
#include <map>
#include <vector>

namespace texturetest {

constexpr int BackBufferWidth = 640;
constexpr int BackBufferHeight = 480;

class FakeManager final : public d3d9::ID3d9Manager {
public:
    D3DFORMAT SelectFormat(FormatClass formatClass, D3DFORMAT hint) override;
    const wchar_t* GetFormatName(D3DFORMAT format) override;
    const wchar_t* GetErrorText(HRESULT code) override;
    bool CopyDeviceInfo(DeviceInfo* info) override;
    IDirect3DDevice9* GetDevice() override;
    void GetScreenMatrix(D3DXMATRIX* matrix) override;
    LayerRecord* GetRootLayer() override;

    // Knobs of the tests, put back by Restore().
    std::map<int, D3DFORMAT> forcedFormats; // class -> format
    uint32_t maxTextureWidth = 0;           // 0: the device's own
    uint32_t maxTextureHeight = 0;
    bool hideDevice = false;
    D3DXMATRIX screen;
    LayerRecord* root = nullptr;
    void Restore();

    FakeManager();
    virtual ~FakeManager() = default;
};

// A windowed, discarding set of one back buffer of that size, presented at once.
D3DPRESENT_PARAMETERS WindowedParameters(HWND window, int width, int height, D3DFORMAT format);

// Another back-buffer size for the process's device; only before its first use.
void UseBackBufferSize(int width, int height);

// The process's device, window and manager, made at the first call.
IDirect3DDevice9* Device();
FakeManager& Manager();
HWND Window();

// The back buffer as 0xAARRGGBB rows, read back from the device.
std::vector<uint32_t> ReadBackBuffer();
// Clears the back buffer, runs draw inside a scene with point sampling, and reads back.
template <typename Draw> std::vector<uint32_t> Render(D3DCOLOR clear, Draw draw);
void BeginFrame(D3DCOLOR clear);
void EndFrame();

inline uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * BackBufferWidth + x];
}

template <typename Draw> std::vector<uint32_t> Render(D3DCOLOR clear, Draw draw) {
    BeginFrame(clear);
    draw();
    EndFrame();
    return ReadBackBuffer();
}

} // namespace texturetest
