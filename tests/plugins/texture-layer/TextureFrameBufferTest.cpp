// Texture layers drawn onto the root of the engine's Direct3D frame buffer: the engine hands
// Pellumar its manager, the frame transform places the quads, and the back buffer shows them.
#include "ChannelDistance.h"
#include "Direct3DFrames.h"

#include <gtest/gtest.h>

namespace {

using namespace texturetest;

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
constexpr int Frames = 3;

LayerRecord* Filled(int w, int h, uint32_t colour) {
    LayerRecord* layer = CreateLayer(L"Pellumar", 0, 0, w, h);
    if (layer)
        layer->Invoke(layer, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(colour));
    return layer;
}

Readback drawn;

// Every frame draws the same scene; the last one is read back before it is presented.
void __cdecl DrawScene(int frame) {
    LayerRecord* root = ScriptRoot();
    if (!root)
        return;
    LayerRecord* red = Filled(64, 32, 0xFFFF0000u);
    LayerRecord* faint = Filled(32, 32, 0xFFFFFFFFu);
    LayerRecord* tinted = Filled(32, 32, 0xFFFFFFFFu);
    LayerRecord* bar = Filled(40, 10, 0xFF0000FFu);
    DrawLayerXY(root, red, 20, 30);
    DrawLayerXYAlpha(root, faint, 120, 30, 128);
    tinted->SetColor(tinted, 0x0000FF00u);
    DrawLayerXY(root, tinted, 200, 30);
    // A quarter turn about the drawn top-left corner: the bar hangs down left of it.
    DrawLayerXYWHRotationPivot(root, bar, 100, 100, 40, 10, 0, 0, 40, 10, 90.0f, 0, 0);
    if (frame == Frames)
        drawn = ReadRenderTarget(DeviceOf(root));
    for (LayerRecord* layer : {red, faint, tinted, bar})
        DestroyLayer(layer);
}

TEST(TextureFrameBuffer, QuadsLandInTheBackBufferWhereTheFrameTransformPutsThem) {
    Watchdog watchdog(60000, "texture frame buffer test");
    TestHostWindow host(FrameWidth, FrameHeight);
    drawn = Readback();
    ASSERT_TRUE(RunDirect3DFrames(host, FrameWidth, FrameHeight, Frames, &DrawScene));
    ASSERT_EQ(FrameWidth, drawn.width);
    ASSERT_EQ(FrameHeight, drawn.height);
    // Position: inside and just outside the red layer's rectangle.
    EXPECT_LE(Distance(0xFF0000u, drawn.At(22, 32)), 2);
    EXPECT_LE(Distance(0xFF0000u, drawn.At(82, 60)), 2);
    EXPECT_LE(Distance(0x000000u, drawn.At(18, 40)), 2);
    EXPECT_LE(Distance(0x000000u, drawn.At(86, 40)), 2);
    EXPECT_LE(Distance(0x000000u, drawn.At(40, 64)), 2);
    // Alpha 128 of white over the black frame.
    EXPECT_LE(Distance(0x808080u, drawn.At(136, 46)), 3);
    // The colour tints the quad.
    EXPECT_LE(Distance(0x00FF00u, drawn.At(216, 46)), 2);
    // The rotated bar covers x 90..100, y 100..140.
    EXPECT_LE(Distance(0x0000FFu, drawn.At(95, 120)), 2);
    EXPECT_LE(Distance(0x000000u, drawn.At(120, 105)), 2);
    EXPECT_LE(Distance(0x000000u, drawn.At(95, 145)), 2);
}

} // namespace
