// Drawing texture layers: quads onto the root read back from the back buffer, and GDI draws
// onto the engine's built-in layers and other texture layers.
#include "Brackwen.h"
#include "RootDrawTest.h"

#include <gtest/gtest.h>

namespace {

using namespace texturetest;

// Exercises the two ways a texture layer can be drawn. DrawAt puts it on the root and returns the
// read-back frame, in which the tests probe pixels a little inside and outside the edges they
// expect. Draw with another layer as destination is judged by its return value and by the
// destination's pixels, read through DefaultLayer or TextureLayer. Sources often carry colour
// under zero alpha, so that an opaque copy taken for a blend becomes visible. Exact comparisons
// serve for plain colours, and Distance allows for rounding where values are blended.
constexpr uint32_t Black = 0xFF000000u;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;
constexpr uint32_t White = 0xFFFFFFFFu;

// Drops the alpha byte, so 0xFFFF0000 and 0x00FF0000 compare equal as 0xFF0000.
uint32_t Rgb(uint32_t pixel) {
    return pixel & 0xFFFFFFu;
}

using TextureLayerDrawTest = RootDrawTest;

// At (100, 50) the 64 by 32 layer covers x 100 to 163 and y 50 to 81. The red probes sit one pixel
// inside two opposite corners, the black ones just beyond the left, right and bottom edges.
TEST_F(TextureLayerDrawTest, AQuadLandsAtItsPosition) {
    TextureLayer layer(0, 0, 64, 32);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Red));
    const auto frame = DrawAt(layer, 100, 50);
    EXPECT_EQ(Rgb(Red), Rgb(At(frame, 101, 51)));
    EXPECT_EQ(Rgb(Red), Rgb(At(frame, 162, 80)));
    EXPECT_EQ(Rgb(Black), Rgb(At(frame, 98, 60)));
    EXPECT_EQ(Rgb(Black), Rgb(At(frame, 166, 60)));
    EXPECT_EQ(Rgb(Black), Rgb(At(frame, 120, 83)));
}

// The two alphas multiply. On the left 255 * 128 / 255 gives 0x80 of red, on the right 128 * 128 /
// 255 is about 64, or 0x40.
TEST_F(TextureLayerDrawTest, LayerAlphaAndPixelAlphaBlendOverTheFrame) {
    TextureLayer layer(0, 0, 32, 32);
    layer.Paint([](int x, int) { return x < 16 ? 0xFFFF0000u : 0x80FF0000u; });
    layer->SetAlpha(layer.Get(), 128);
    const auto frame = DrawAt(layer, 0, 0);
    EXPECT_LE(Distance(0x800000u, At(frame, 8, 8)), 3);
    EXPECT_LE(Distance(0x400000u, At(frame, 24, 8)), 3);
}

TEST_F(TextureLayerDrawTest, TheColourTintsAndItsAlphaByteIsNotUsed) {
    TextureLayer layer(0, 0, 16, 16);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(White));
    // The alpha byte here is zero: if it counted, the quad would vanish instead of showing
    // 0x00FF80 at full strength.
    layer->SetColor(layer.Get(), 0x0000FF80u);
    const auto frame = DrawAt(layer, 10, 10);
    EXPECT_LE(Distance(0x00FF80u, At(frame, 15, 15)), 2);
}

// A quarter turn takes a point (x, y) relative to the pivot to (-y, x), so the bar covers x 190 to
// 200 and y 100 to 140. The probe at (220, 105) would be red if the bar had not turned, and (195,
// 145) lies past its end.
TEST_F(TextureLayerDrawTest, RotationTurnsAboutThePivot) {
    TextureLayer layer(0, 0, 40, 10);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Red));
    layer->SetPivot(layer.Get(), 0, 0);
    layer->SetRotation(layer.Get(), 90.0f);
    // The corner (dx + dw, dy) goes to (dx, dy + dw): the bar hangs down left of (200, 100).
    const auto frame = DrawAt(layer, 200, 100);
    EXPECT_EQ(Rgb(Red), Rgb(At(frame, 195, 120)));
    EXPECT_EQ(Rgb(Red), Rgb(At(frame, 192, 137)));
    EXPECT_EQ(Rgb(Black), Rgb(At(frame, 220, 105)));
    EXPECT_EQ(Rgb(Black), Rgb(At(frame, 195, 145)));
}

// Turning about (32, 16) takes (x, y) to (64 - x, 32 - y), so the quad keeps its place at x 300 to
// 364 and just its contents swap. The probe at (310, 215) shows the layer's pixel near (54, 17),
// which is blue.
TEST_F(TextureLayerDrawTest, AHalfTurnAboutTheCentreSwapsTheHalves) {
    TextureLayer layer(0, 0, 64, 32);
    layer.Paint([](int x, int) { return x < 32 ? Red : Blue; });
    layer->SetPivot(layer.Get(), 32, 16);
    layer->SetRotation(layer.Get(), 180.0f);
    const auto frame = DrawAt(layer, 300, 200);
    EXPECT_EQ(Rgb(Blue), Rgb(At(frame, 310, 215)));
    EXPECT_EQ(Rgb(Red), Rgb(At(frame, 354, 215)));
    EXPECT_EQ(Rgb(Black), Rgb(At(frame, 296, 215)));
}

TEST_F(TextureLayerDrawTest, TheScreenMatrixMapsTheFrameOntoTheBackBuffer) {
    TextureLayer layer(0, 0, 16, 16);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Red));
    // Doubling takes the quad from (50, 40) to (100, 80) with a size of 32 by 32. The point (60,
    // 50) is inside the unscaled place and must therefore stay black.
    D3DXMatrixScaling(&Manager().screen, 2.0f, 2.0f, 1.0f);
    const auto frame = DrawAt(layer, 50, 40);
    EXPECT_EQ(Rgb(Red), Rgb(At(frame, 101, 81)));
    EXPECT_EQ(Rgb(Red), Rgb(At(frame, 130, 110)));
    EXPECT_EQ(Rgb(Black), Rgb(At(frame, 60, 50)));
}

TEST_F(TextureLayerDrawTest, AQuadLeftOfTheFrameShowsNothing) {
    TextureLayer layer(0, 0, 16, 16);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Red));
    // The quad spans x -20 to -4, wholly outside, so a red pixel in the scanned columns would mean
    // it was moved or wrapped into the frame.
    const auto frame = DrawAt(layer, -20, 10);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(Rgb(Black), Rgb(At(frame, x, y))) << x << "," << y;
}

// A built-in layer of the engine as the destination: reached through its device context.
class DefaultLayer {
public:
    // Writes the colour to each pixel through the row pointers, alpha byte included, so a test
    // knows the whole destination before it draws.
    DefaultLayer(int w, int h, uint32_t colour) : layer_(CreateLayer(L"", 0, 0, w, h)) {
        auto rows = Rows();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = colour;
    }
    // Ends the layer with the scope, also when a fatal assertion leaves the test early.
    ~DefaultLayer() { DestroyLayer(layer_); }
    LayerRecord* Get() const { return layer_; }
    uint32_t At(int x, int y) const { return Rows()[y][x]; }

private:
    // The command answers with a table of row pointers passed as an integer. It is asked for again
    // at each use, and the caller keeps x and y inside the layer.
    uint32_t** Rows() const {
        return reinterpret_cast<uint32_t**>(
            layer_->Invoke(layer_, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
    }
    LayerRecord* layer_;
};

// Straight alpha means the source colour is multiplied by its alpha during the blend. Transparent
// white then adds nothing, where a premultiplied reading would turn the first band white. In the
// red band, 255 * 128 / 255 plus the remaining half of 0x20 gives 0x90, and green and blue fall to
// 0x10.
TEST_F(TextureLayerDrawTest, AlphaOntoABuiltInLayerBlendsStraightAlpha) {
    DefaultLayer target(64, 16, 0xFF202020u);
    TextureLayer layer(0, 0, 64, 16);
    // Transparent white, half-transparent red, opaque blue.
    layer.Paint([](int x, int) {
        return x < 16 ? 0x00FFFFFFu : x < 32 ? 0x80FF0000u : 0xFF0000FFu;
    });
    EXPECT_EQ(1, layer->Draw(layer.Get(), target.Get(), 0, 0, 64, 16, 0, 0, 64, 16));
    EXPECT_LE(Distance(0x202020u, target.At(8, 8)), 2);
    EXPECT_LE(Distance(0x901010u, target.At(24, 8)), 3);
    EXPECT_EQ(Rgb(Blue), Rgb(target.At(40, 8)));
}

TEST_F(TextureLayerDrawTest, LayerAlphaScalesTheGdiBlend) {
    DefaultLayer target(16, 16, 0xFF000000u);
    TextureLayer layer(0, 0, 16, 16);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(White));
    layer->SetAlpha(layer.Get(), 64);
    EXPECT_EQ(1, layer->Draw(layer.Get(), target.Get(), 0, 0, 16, 16, 0, 0, 16, 16));
    // White at 64 / 255 over black leaves 64, or 0x40, in each channel.
    EXPECT_LE(Distance(0x404040u, target.At(5, 5)), 2);
}

// The red has zero alpha, so a blend would leave 0x202020; red in the target proves that copy mode
// ignores alpha. The probe at (30, 30) falls on the source's last pixel, (7, 7), since 8 pixels
// are stretched to 32.
TEST_F(TextureLayerDrawTest, CopyModeStretchesOntoABuiltInLayer) {
    DefaultLayer target(32, 32, 0xFF202020u);
    TextureLayer layer(0, 0, 8, 8);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0x00FF0000u));
    layer->SetBlendMode(layer.Get(), BlendCopy);
    EXPECT_EQ(1, layer->Draw(layer.Get(), target.Get(), 0, 0, 32, 32, 0, 0, 8, 8));
    EXPECT_EQ(Rgb(Red), Rgb(target.At(30, 30)));
}

// A draw with nothing to show still answers 1; 0 is the answer to a null destination.
TEST_F(TextureLayerDrawTest, InvisibleOrTransparentLayersDrawNothingThroughGdi) {
    DefaultLayer target(8, 8, 0xFF202020u);
    TextureLayer layer(0, 0, 8, 8);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(White));
    layer->SetVisible(layer.Get(), 0);
    EXPECT_EQ(1, layer->Draw(layer.Get(), target.Get(), 0, 0, 8, 8, 0, 0, 8, 8));
    // Visibility comes back first, so the second draw is stopped by the zero alpha alone.
    layer->SetVisible(layer.Get(), 1);
    layer->SetAlpha(layer.Get(), 0);
    EXPECT_EQ(1, layer->Draw(layer.Get(), target.Get(), 0, 0, 8, 8, 0, 0, 8, 8));
    EXPECT_EQ(0x202020u, Rgb(target.At(4, 4)));
    EXPECT_EQ(0, layer->Draw(layer.Get(), nullptr, 0, 0, 8, 8, 0, 0, 8, 8));
}

// The answer is 0 although the pixels arrive, so here 0 does not mean that the target was left
// alone. The copy covers 8 to 23 on both axes, which keeps (4, 4) black.
TEST_F(TextureLayerDrawTest, MaskModeBetweenTextureLayersFallsBackToACopy) {
    TextureLayer target(0, 0, 32, 32);
    target.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Black));
    TextureLayer layer(0, 0, 16, 16);
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Blue));
    layer->SetBlendMode(layer.Get(), BlendMask);
    EXPECT_EQ(0, layer->Draw(layer.Get(), target.Get(), 8, 8, 16, 16, 0, 0, 16, 16));
    EXPECT_EQ(Rgb(Blue), Rgb(target.Pixel(10, 10)));
    EXPECT_EQ(Rgb(Black), Rgb(target.Pixel(4, 4)));
}

TEST_F(TextureLayerDrawTest, AlphaOntoAnotherTextureLayerBlends) {
    TextureLayer target(0, 0, 16, 16);
    target.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFF202020u));
    TextureLayer layer(0, 0, 16, 16);
    // White with zero alpha: a blend leaves the target grey, an opaque copy would overwrite it.
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0x00FFFFFFu));
    EXPECT_EQ(1, layer->Draw(layer.Get(), target.Get(), 0, 0, 16, 16, 0, 0, 16, 16));
    EXPECT_LE(Distance(0x202020u, target.Pixel(8, 8)), 2);
}

// Destination and source rectangles of one draw; a negative width or height mirrors that side.
struct EmptyDraw {
    const char* name;
    int dx, dy, dw, dh, sx, sy, sw, sh;
};

class EmptyAlphaDrawTest : public TextureLayerDrawTest,
                           public ::testing::WithParamInterface<EmptyDraw> {};

// AlphaBlend draws no mirrored rectangle, and the opaque copy that serves other modes must
// not stand in for it.
TEST_P(EmptyAlphaDrawTest, BetweenTextureLayersCopiesNothing) {
    const EmptyDraw& d = GetParam();
    TextureLayer target(0, 0, 32, 32);
    target.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFF202020u));
    TextureLayer layer(0, 0, 32, 32);
    // Blue with zero alpha differs from the target in every channel that matters, so an opaque
    // copy would show in the exact comparison below, which includes the alpha byte.
    layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0x000000FFu));
    layer->Draw(layer.Get(), target.Get(), d.dx, d.dy, d.dw, d.dh, d.sx, d.sy, d.sw, d.sh);
    for (int y = 0; y < 32; y += 3)
        for (int x = 0; x < 32; x += 3)
            ASSERT_EQ(0xFF202020u, target.Pixel(x, y)) << x << "," << y;
}

// The rectangles stay inside both 32 by 32 layers: a destination at 24 with width -16 covers x 8
// to 24. Clipping is therefore not the reason that nothing is drawn.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, EmptyAlphaDrawTest,
    ::testing::Values(EmptyDraw{"MirroredDestination", 24, 0, -16, 16, 0, 0, 16, 16},
                      EmptyDraw{"UpsideDownDestination", 0, 24, 16, -16, 0, 0, 16, 16},
                      EmptyDraw{"MirroredSource", 0, 0, 16, 16, 16, 0, -16, 16}),
    [](const ::testing::TestParamInfo<EmptyDraw>& info) { return info.param.name; });

} // namespace
