// Texture layers drawn in alpha mode onto built-in layers through the engine's drawing
// exports: a texture whose format carries no alpha shows opaque, whatever its unused bits hold.
#include "Brackwen.h"
#include "ImageFiles.h"
#include "PellumarModule.h"

#include <gtest/gtest.h>

namespace {

using namespace texturetest;

constexpr uint32_t Grey = 0xFF404040u;

// The layer under test, made by the case and drawn as a script draws it.
struct OpaqueCase {
    const char* name;
    void (*make)(TextureLayer& layer);
    uint32_t colour;
    int tolerance; // lossy and 16-bit pictures round
};

void Fill(TextureLayer& layer, uint32_t argb) {
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(argb)));
}

void Load(TextureLayer& layer, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_SET_IMAGE, reinterpret_cast<intptr_t>(bytes.data()),
                              static_cast<intptr_t>(bytes.size())));
}

const OpaqueCase cases[] = {
    // The display format, X8R8G8B8, filled with an unused byte of 0.
    {"DisplayFormat",
     [](TextureLayer& layer) {
         ASSERT_EQ(SurfaceTexture,
                   layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceDisplayFormat));
         Fill(layer, 0x000000FFu);
     },
     0x0000FFu, 0},
    {"Jpeg",
     [](TextureLayer& layer) {
         Load(layer, imagetest::Encode(imagetest::Halves(32, 16, 0xFF0000FFu, 0xFF0000FFu),
                                       L"image/jpeg"));
     },
     0x0000FFu, 24},
    {"SixteenBitBmp",
     [](TextureLayer& layer) {
         Load(layer, imagetest::Bmp16(32, 16, [](int, int) -> uint16_t { return 0x001F; }));
     },
     0x0000FFu, 8},
    {"R5G6B5",
     [](TextureLayer& layer) {
         Manager().forcedFormats[FormatClassQuality] = D3DFMT_R5G6B5;
         layer->Create(layer.Get(), 32, 16);
         Fill(layer, 0x000000FFu);
     },
     0x0000FFu, 8},
    {"X1R5G5B5",
     [](TextureLayer& layer) {
         Manager().forcedFormats[FormatClassQuality] = D3DFMT_X1R5G5B5;
         layer->Create(layer.Get(), 32, 16);
         Fill(layer, 0x000000FFu);
     },
     0x0000FFu, 8},
};

class TextureOntoBuiltInLayerTest : public PellumarTest,
                                    public ::testing::WithParamInterface<OpaqueCase> {};

TEST_P(TextureOntoBuiltInLayerTest, ATextureWithoutAlphaShowsOpaque) {
    const OpaqueCase& c = GetParam();
    TextureLayer layer(0, 0, 32, 16);
    ASSERT_NO_FATAL_FAILURE(c.make(layer));
    ASSERT_EQ(BlendAlpha, layer->GetBlendMode(layer.Get()));
    LayerRecord* target = CreateLayer(L"", 0, 0, 64, 16);
    ASSERT_NE(nullptr, target);
    FillRectLayer(target, nullptr, Grey);
    DrawLayerXY(target, layer.Get(), 0, 0);
    // The layer's alpha still applies: half of it over the grey.
    DrawLayerXYAlpha(target, layer.Get(), 32, 0, 128);
    GdiFlush();
    auto rows =
        reinterpret_cast<uint32_t**>(target->Invoke(target, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
    ASSERT_NE(nullptr, rows);
    const uint32_t half = ((c.colour >> 16 & 0xFF) + 0x40) / 2 << 16 |
                          ((c.colour >> 8 & 0xFF) + 0x40) / 2 << 8 | ((c.colour & 0xFF) + 0x40) / 2;
    EXPECT_LE(Distance(c.colour, rows[8][16]), c.tolerance);
    EXPECT_LE(Distance(half, rows[8][48]), c.tolerance + 2);
    DestroyLayer(target);
}

INSTANTIATE_TEST_SUITE_P(Formats, TextureOntoBuiltInLayerTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<OpaqueCase>& info) {
                             return info.param.name;
                         });

} // namespace
