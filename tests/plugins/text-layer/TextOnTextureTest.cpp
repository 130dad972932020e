// Text layers on the texture layer module: the text is rasterised into the locked texture,
// and the layer drawn onto the root lands in the back buffer. Pellumar gets the tests' manager
// over a real device before the registry reaches it.
#include "Brackwen.h"
#include "ErrorLog.h"
#include "GlyphReference.h"
#include "TextLayerCalls.h"
#include "PellumarModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace texturetest;

constexpr int Width = 200;
constexpr int Height = 60;

// Each test gets a root texture layer the size of the back buffer, plus text layers from Make,
// created while Pellumar is the layer module. Tests do not free their layers: layers_ remembers
// them for TearDown, so a failed ASSERT leaks none.
class TextOnTextureTest : public PellumarTest {
protected:
    void SetUp() override {
        PellumarTest::SetUp();
        // The registry loads the module it already holds; its template is then the base.
        DestroyLayer(CreateLayer(L"Pellumar", 0, 0, 8, 8));
        SetLayerModule(L"Pellumar");
        root_.reset(new TextureLayer(0, 0, BackBufferWidth, BackBufferHeight));
        Manager().root = root_->Get();
    }
    void TearDown() override {
        // Text layers go first, before the root and before the module name is cleared, the reverse
        // of the order in which they were set up.
        for (LayerRecord* layer : layers_)
            DestroyLayer(layer);
        root_.reset();
        SetLayerModule(L"");
        PellumarTest::TearDown();
    }
    LayerRecord* Make() {
        LayerRecord* layer = CreateLayer(L"Glyphant", 0, 0, Width, Height);
        if (layer)
            layers_.push_back(layer);
        return layer;
    }

    std::unique_ptr<TextureLayer> root_;
    std::vector<LayerRecord*> layers_;
    // A negative height asks GDI for a character height of 32 pixels rather than a cell height. No
    // test here sends a font command, so this has to equal the font a new text layer starts with.
    ReferenceFont reference_{JapaneseFace, -32};
};

TEST_F(TextOnTextureTest, TextIsRasterisedIntoTheLockedTexture) {
    ASSERT_EQ(GetTemplateLayerSize(), 244);
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetLayerType(), LAYER_TYPE_TEXT);
    EXPECT_EQ(layer->GetWidth(layer), Width);
    // Sent before the text, because the pixels compared below are those SET_TEXT draws.
    Call(layer, LAYER_COMMAND_SET_TEXT_COLOR, static_cast<intptr_t>(0xFF20C040u));
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"漢字"), 0);

    // The base answers "Lock" and "GetLockSize": the whole allocated texture.
    int32_t pitch = 0, format = 0, w = 0, h = 0;
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(
        Call(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
             reinterpret_cast<intptr_t>(&format)));
    ASSERT_NE(bits, nullptr);
    Call(layer, LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
         reinterpret_cast<intptr_t>(&h));
    // The 200 x 60 layer sits in a texture rounded up to powers of two, 256 x 64.
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(format, D3DFMT_A8R8G8B8);
    EXPECT_NE(Call(layer, LAYER_COMMAND_GET_LINE_BUFFER), 0);
    Picture drawn(w, h, 0);
    // Copied row by row since pitch counts bytes and may exceed w * 4 = 1024, and before the
    // unlock, after which bits must not be read.
    for (int y = 0; y < h; ++y)
        std::memcpy(&drawn.At(0, y), bits + static_cast<ptrdiff_t>(y) * pitch,
                    static_cast<size_t>(w) * 4);
    Call(layer, LAYER_COMMAND_UNLOCK);

    // Pixels without a glyph are expected to hold the text colour with zero alpha, not plain zero.
    // The comparison covers the full 256 x 64, margins included.
    Picture expected(w, h, 0x0020C040u);
    PaintText(expected, reference_, L"漢字", 0, 0, 0xFF20C040u);
    EXPECT_EQ(Differences(drawn.pixels, expected.pixels), 0);
}

TEST_F(TextOnTextureTest, ACallersLockStaysOpenAcrossTextCommands) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    int32_t pitch = 0, format = 0;
    const intptr_t bits = Call(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
                               reinterpret_cast<intptr_t>(&format));
    ASSERT_NE(bits, 0);
    const intptr_t rows = Call(layer, LAYER_COMMAND_GET_LINE_BUFFER);
    ASSERT_NE(rows, 0);
    // The text is drawn into the open lock, which stays the caller's: its rows stay valid,
    // and the texture is never asked for a second lock.
    {
        ErrorLog log;
        EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"漢"), 0);
        EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L"字"), 1);
        EXPECT_EQ(Call(layer, LAYER_COMMAND_TEXT_CLEAR), 1);
        EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"あ"), 0);
        EXPECT_FALSE(log.HasSource(L"Texture::LockRect"));
    }
    ASSERT_EQ(Call(layer, LAYER_COMMAND_GET_LINE_BUFFER), rows);
    int32_t w = 0, h = 0;
    Call(layer, LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
         reinterpret_cast<intptr_t>(&h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 64);

    Picture drawn(w, h, 0);
    for (int y = 0; y < h; ++y)
        std::memcpy(&drawn.At(0, y), reinterpret_cast<const uint32_t* const*>(rows)[y],
                    static_cast<size_t>(w) * 4);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_UNLOCK), 1);
    Picture expected(w, h, 0x00FFFFFFu);
    PaintText(expected, reference_, L"あ", 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Differences(drawn.pixels, expected.pixels), 0);
}

// Text keeps its lock open between commands; a new picture made by the base's own Create
// ends it, and the next text goes into the new picture.
TEST_F(TextOnTextureTest, TextAfterTheBaseMadeANewPictureGoesIntoIt) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"漢"), 0);
    layer->Create(layer, Width, Height);
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 0, 0);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L"字"), 1);

    int32_t pitch = 0;
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(
        Call(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch)));
    ASSERT_NE(bits, nullptr);
    Picture drawn(Width, Height, 0);
    for (int y = 0; y < Height; ++y)
        std::memcpy(&drawn.At(0, y), bits + static_cast<ptrdiff_t>(y) * pitch,
                    static_cast<size_t>(Width) * 4);
    Call(layer, LAYER_COMMAND_UNLOCK);
    // A new texture is cleared to 0; the glyph box is written whole.
    Picture expected(Width, Height, 0);
    PaintText(expected, reference_, L"字", 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Differences(drawn.pixels, expected.pixels), 0);
}

TEST_F(TextOnTextureTest, DrawnOntoTheRootTheTextReachesTheBackBuffer) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    Call(layer, LAYER_COMMAND_SET_TEXT, L"あ漢");
    constexpr int X = 100, Y = 50;
    int32_t result = -1;
    const std::vector<uint32_t> frame = Render(0xFF000000u, [&] {
        result = layer->Draw(layer, root_->Get(), X, Y, Width, Height, 0, 0, Width, Height);
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(frame.size(), static_cast<size_t>(BackBufferWidth) * BackBufferHeight);

    // White text over black: each channel of the frame is the glyph's alpha.
    Picture alpha(Width, Height, 0);
    PaintText(alpha, reference_, L"あ漢", 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(MismatchedTextPixels(frame, BackBufferWidth, alpha, X, Y), 0);
    // If the font produced no glyphs, reference and frame would both be blank and match. Requiring
    // more than 50 fully lit pixels rules that out.
    int lit = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            lit += (At(frame, X + x, Y + y) & 0xFF) == 0xFF;
    EXPECT_GT(lit, 50);
    EXPECT_EQ(At(frame, X - 2, Y + 10) & 0xFFFFFFu, 0u);
}

// A text change on a texture layer locks, and so uploads, only the rows of the line it is on,
// and the layer drawn then shows it.
TEST_F(TextOnTextureTest, AddedTextLocksOnlyTheRowsOfItsLine) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"あ"), 0);
    constexpr int Y = 20;
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 40, Y);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L"漢"), 1);
    // Still open: the record's lock fields say what is locked.
    const auto* record = reinterpret_cast<const TextureLayerRecord*>(layer);
    const std::pair<int, int> rows = LockedLines(reference_, L"漢", 40, Y, 1);
    EXPECT_EQ(record->lockWidth, Width);
    EXPECT_EQ(record->lockHeight, std::min(rows.second, Height) - rows.first);

    constexpr int X = 100, FrameY = 50;
    const std::vector<uint32_t> frame = Render(0xFF000000u, [&] {
        layer->Draw(layer, root_->Get(), X, FrameY, Width, Height, 0, 0, Width, Height);
    });
    ASSERT_EQ(frame.size(), static_cast<size_t>(BackBufferWidth) * BackBufferHeight);
    Picture alpha(Width, Height, 0);
    PaintText(alpha, reference_, L"あ", 0, 0, 0xFFFFFFFFu);
    PaintText(alpha, reference_, L"漢", 40, Y, 0xFFFFFFFFu);
    EXPECT_EQ(MismatchedTextPixels(frame, BackBufferWidth, alpha, X, FrameY), 0);
    EXPECT_EQ(record->lockHeight, 0);
}

TEST_F(TextOnTextureTest, WithoutADeviceNothingIsDrawnAndNothingBreaks) {
    // Set before Make, so the layer is created without a device as well as drawn without one.
    Manager().hideDevice = true;
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"あいう"), 0);
    EXPECT_STREQ(TextOf(layer), L"あいう");
    // ADD_TEXT and TEXT_CLEAR answer 1 in the lock test above, but 0 when there is no device.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L"え"), 0);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_TEXT_CLEAR), 0);
    EXPECT_EQ(layer->Draw(layer, root_->Get(), 0, 0, Width, Height, 0, 0, Width, Height), 1);
}

} // namespace
