// Texture layers over the device resets of window-mode switches on the engine's Direct3D
// frame buffer: render targets come back from their mirrors, managed textures keep
// themselves, and nothing of the module stays in the default pool to make a reset fail.
#include "ChannelDistance.h"
#include "Direct3DFrames.h"

#include <gtest/gtest.h>

namespace {

using namespace texturetest;

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
// The switches take effect when the program's thread gets to them: the frames wait for each.
constexpr int MaxFrames = 1000000;
constexpr DWORD Patience = 20000;
constexpr int FramesAfter = 5;

enum class Phase { ToFullScreen, InFullScreen, BackInWindow } phase;
int windowSince = 0;
DWORD started = 0;

struct Seen {
    bool fullScreen = false;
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
        started = GetTickCount();
        target = CreateLayer(L"Pellumar", 0, 0, 64, 64);
        target->Invoke(target, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget, 0);
        target->Invoke(target, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFFE02010u));
        picture = CreateLayer(L"Pellumar", 0, 0, 32, 32);
        picture->Invoke(picture, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFF1030C0u));
        SetWindowMode(1);
    }
    if (frame == 3) {
        // A default-pool texture of another kind, drawn over the resets.
        copy = CreateLayer(L"Pellumar", 0, 0, 1, 1);
        copy->Invoke(copy, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceBackBufferCopy, 0);
    }
    if (phase == Phase::ToFullScreen && GetWindowMode() == 1) {
        seen.fullScreen = true;
        phase = Phase::InFullScreen;
        SetWindowMode(0);
    } else if (phase == Phase::InFullScreen && GetWindowMode() == 0) {
        phase = Phase::BackInWindow;
        windowSince = frame;
    }
    const bool last = (phase == Phase::BackInWindow && frame >= windowSince + FramesAfter) ||
                      GetTickCount() - started > Patience;
    DrawLayerXYWH(root, target, 10, 10, 64, 64, 0, 0, 64, 64);
    DrawLayerXY(root, picture, 100, 10);
    if (copy)
        DrawLayerXYWH(root, copy, 200, 100, 40, 40, 0, 0, 40, 40);
    // Unpaced frames leave the program's thread, which makes the switches, some time.
    Sleep(1);
    if (last) {
        recording::Behaviour().stopAfterFrames = frame;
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

TEST(TextureDeviceReset, LayersSurviveWindowModeSwitches) {
    Watchdog watchdog(90000, "texture device reset test");
    TestHostWindow host(FrameWidth, FrameHeight);
    seen = Seen();
    phase = Phase::ToFullScreen;
    ASSERT_TRUE(RunDirect3DFrames(host, FrameWidth, FrameHeight, MaxFrames, &Frame));
    EXPECT_TRUE(seen.fullScreen);
    EXPECT_EQ(0, seen.windowMode);
    EXPECT_EQ(D3D_OK, seen.cooperativeLevel);
    ASSERT_GT(seen.frame.width, 0);
    // Back in the window, the frame fills the back buffer again.
    EXPECT_LE(Distance(0xE02010u, seen.frame.At(30, 30)), 2) << std::hex << seen.frame.At(30, 30);
    EXPECT_LE(Distance(0x1030C0u, seen.frame.At(115, 25)), 2) << std::hex << seen.frame.At(115, 25);
}

} // namespace
