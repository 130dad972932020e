// Texture layers over the device resets of window-mode switches on the engine's Direct3D
// frame buffer: render targets come back from their mirrors, managed textures keep
// themselves, and nothing of the module stays in the default pool to make a reset fail.
#include "Direct3DFrames.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace texturetest;

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
constexpr int ToFullScreen = 2;
constexpr int BackToWindow = 12;
constexpr int LastFrame = 24;

struct Seen {
    int fullScreenMode = -1;
    int windowMode = -1;
    HRESULT cooperativeLevel = E_FAIL;
    Readback frame;
} seen;

LayerRecord* target = nullptr;  // a render target
LayerRecord* picture = nullptr; // a managed texture
LayerRecord* copy = nullptr;    // a back-buffer copy

void __cdecl Frame(int frame) {
    LayerRecord* root = ScriptRoot();
    if (!root)
        return;
    if (frame == 1) {
        target = CreateLayer(L"Pellumar", 0, 0, 64, 64);
        target->Invoke(target, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget, 0);
        target->Invoke(target, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFFE02010u));
        picture = CreateLayer(L"Pellumar", 0, 0, 32, 32);
        picture->Invoke(picture, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFF1030C0u));
    }
    if (frame == 3) {
        // Drawn once, so that the device has used it before the resets.
        copy = CreateLayer(L"Pellumar", 0, 0, 1, 1);
        copy->Invoke(copy, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceBackBufferCopy, 0);
    }
    if (frame == ToFullScreen)
        SetWindowMode(1);
    if (frame == BackToWindow - 1)
        seen.fullScreenMode = GetWindowMode();
    if (frame == BackToWindow)
        SetWindowMode(0);
    DrawLayerXYWH(root, target, 10, 10, 64, 64, 0, 0, 64, 64);
    DrawLayerXY(root, picture, 100, 10);
    if (copy)
        DrawLayerXYWH(root, copy, 200, 100, 40, 40, 0, 0, 40, 40);
    if (frame == LastFrame) {
        seen.windowMode = GetWindowMode();
        IDirect3DDevice9* device = DeviceOf(root);
        seen.cooperativeLevel = device ? device->TestCooperativeLevel() : E_FAIL;
        seen.frame = ReadRenderTarget(device);
        for (LayerRecord** layer : {&target, &picture, &copy}) {
            DestroyLayer(*layer);
            *layer = nullptr;
        }
    }
}

int Distance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

TEST(TextureDeviceReset, LayersSurviveWindowModeSwitches) {
    Watchdog watchdog(90000, "texture device reset test");
    TestHostWindow host(FrameWidth, FrameHeight);
    seen = Seen();
    ASSERT_TRUE(RunDirect3DFrames(host, FrameWidth, FrameHeight, LastFrame, &Frame));
    EXPECT_EQ(1, seen.fullScreenMode);
    EXPECT_EQ(0, seen.windowMode);
    EXPECT_EQ(D3D_OK, seen.cooperativeLevel);
    ASSERT_GT(seen.frame.width, 0);
    // Back in the window, the frame fills the back buffer again.
    EXPECT_LE(Distance(0xE02010u, seen.frame.At(30, 30)), 2) << std::hex << seen.frame.At(30, 30);
    EXPECT_LE(Distance(0x1030C0u, seen.frame.At(115, 25)), 2) << std::hex << seen.frame.At(115, 25);
}

} // namespace
