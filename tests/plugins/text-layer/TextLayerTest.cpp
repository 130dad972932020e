// Glyphant loaded through the engine, its text layers built on the built-in layer (the GDI
// case: the pixels are reached through the base's row table) and on template modules of
// other shapes.
#include "Brackwen.h"
#include "GlyphReference.h"
#include "TextLayerCalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Creates Glyphant layers through the engine, drives them with named commands and compares text,
// cursor, return values and pixels with what the reference font predicts. The fixture selects the
// base module, Make creates a layer and keeps it for TearDown, and PixelsOf reads the picture
// back. Results on the built-in layer are compared premultiplied, those on the template modules
// with straight alpha. Tests that switch the base module first request a layer from it, because
// that request loads the module, and TearDown sets the selection back for the next test.
constexpr int Width = 240;
constexpr int Height = 80;

// The layer's pixels through its row table, as a picture of the layer's size.
Picture PixelsOf(LayerRecord* layer) {
    // GDI may hold drawing calls back in a batch; without the flush the rows could be read before
    // the pixels are written.
    GdiFlush();
    const int w = layer->GetWidth(layer);
    const int h = layer->GetHeight(layer);
    Picture picture(w, h, 0);
    uint32_t** rows = reinterpret_cast<uint32_t**>(Call(layer, LAYER_COMMAND_GET_LINE_BUFFER));
    EXPECT_NE(rows, nullptr);
    // The check above does not stop the function, so a null table is tested again here and gives a
    // picture of zeros. Rows are reached by pointer, so neither their order in memory nor their
    // padding matters.
    for (int y = 0; rows && y < h; ++y)
        std::memcpy(&picture.At(0, y), rows[y], static_cast<size_t>(w) * 4);
    return picture;
}

// A straight-alpha picture as the built-in layer holds it: every colour channel multiplied by
// the pixel's alpha, which GDI's AlphaBlend expects.
std::vector<uint32_t> Premultiplied(const Picture& straight) {
    std::vector<uint32_t> pixels;
    for (uint32_t pixel : straight.pixels) {
        const uint32_t alpha = pixel >> 24;
        // Alpha stays as it is and each colour channel is scaled with rounding: 0xC0 at alpha 128
        // gives (192 * 128 + 127) / 255 = 96. At alpha 0 the whole pixel becomes 0, whatever its
        // colour was.
        uint32_t out = alpha << 24;
        for (int shift : {0, 8, 16})
            out |= (((pixel >> shift) & 0xFFu) * alpha + 127) / 255 << shift;
        pixels.push_back(out);
    }
    return pixels;
}

class TextLayerTest : public ::testing::Test {
protected:
    void SetUp() override { SetLayerModule(L""); }
    void TearDown() override {
        // Layers go before the module selection is set back. A test that destroys its layer itself
        // must create it without Make, or it would be destroyed twice.
        for (LayerRecord* layer : layers_)
            DestroyLayer(layer);
        SetLayerModule(L"");
    }
    LayerRecord* Make(int w = Width, int h = Height) {
        LayerRecord* layer = CreateLayer(L"Glyphant", 10, 20, w, h);
        // This does not stop the test, so callers check the result again before they use it.
        EXPECT_NE(layer, nullptr);
        if (layer)
            layers_.push_back(layer);
        return layer;
    }
    std::vector<LayerRecord*> layers_;
    ReferenceFont reference_{JapaneseFace, -32};
};

TEST_F(TextLayerTest, NewLayerDefaults) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetLayerType(), LAYER_TYPE_TEXT);
    EXPECT_EQ(layer->GetPosX(layer), 10);
    EXPECT_EQ(layer->GetPosY(layer), 20);
    EXPECT_EQ(layer->GetWidth(layer), Width);
    // Before the first text command the text is null, which differs from the empty string that
    // setting a null text leaves.
    EXPECT_EQ(TextOf(layer), nullptr);
    EXPECT_EQ(static_cast<uint32_t>(Call(layer, LAYER_COMMAND_GET_TEXT_COLOR)), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(Call(layer, LAYER_COMMAND_GET_SHADOW_COLOR)), 0xFF000000u);
    const POINT cursor = CursorOf(layer);
    EXPECT_EQ(cursor.x, 0);
    EXPECT_EQ(cursor.y, 0);
    const LOGFONTW* font = reinterpret_cast<const LOGFONTW*>(Call(layer, LAYER_COMMAND_GET_FONT));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lfHeight, -32);
    EXPECT_EQ(font->lfWeight, 400);
    EXPECT_EQ(font->lfCharSet, 0x80);
    EXPECT_EQ(font->lfOutPrecision, 4);
    EXPECT_STREQ(font->lfFaceName, JapaneseFace);
}

TEST_F(TextLayerTest, ExtensionFollowsTheBaseRecord) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    Call(layer, LAYER_COMMAND_SET_TEXT_COLOR, 0x11223344);
    Call(layer, LAYER_COMMAND_SET_MARGIN, 7, 9);
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 5, 6);
    Call(layer, LAYER_COMMAND_SET_TEXT, L"x");
    // The text layer's own data begins right behind the base's record. These offsets are a fixed
    // layout with a four-byte text pointer: 12 to 16 holds the pointer, and the 92-byte LOGFONTW
    // at 24 ends where the margins start, at 116.
    const char* extension = reinterpret_cast<const char*>(layer) + DEFAULT_LAYER_RECORD_SIZE;
    auto word = [&](int offset) {
        uint32_t value;
        // Copying the bytes avoids reading the record through a pointer of another type.
        std::memcpy(&value, extension + offset, 4);
        return value;
    };
    EXPECT_EQ(word(12), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(TextOf(layer))));
    EXPECT_EQ(word(16), 0x11223344u);
    EXPECT_EQ(word(20), 0xFF000000u);
    // The font command hands out the address inside the record, not a copy, so a caller sees later
    // changes through it.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_GET_FONT), reinterpret_cast<intptr_t>(extension + 24));
    EXPECT_EQ(word(116), 7u);
    EXPECT_EQ(word(120), 9u);
    EXPECT_EQ(static_cast<int32_t>(word(124)), CursorOf(layer).x);
    EXPECT_EQ(static_cast<int32_t>(word(128)), CursorOf(layer).y);
    EXPECT_NE(word(132), 0u);
}

TEST_F(TextLayerTest, SetTextDrawsTheFontsGlyphsOnAClearedPicture) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    // Fills the layer with another colour first, so anything SET_TEXT fails to clear shows up in
    // the comparison.
    FillRectLayer(layer, nullptr, 0xFFFF00FFu);
    Call(layer, LAYER_COMMAND_SET_TEXT_COLOR, static_cast<intptr_t>(0xFF102030u));
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"漢字"), 0);
    // The cleared background is the text colour with alpha 0, which becomes 0 once premultiplied
    // for the built-in layer.
    Picture expected(Width, Height, 0x00102030u);
    const POINT end = PaintText(expected, reference_, L"漢字", 0, 0, 0xFF102030u);
    EXPECT_EQ(Differences(PixelsOf(layer).pixels, Premultiplied(expected)), 0);
    const POINT cursor = CursorOf(layer);
    EXPECT_EQ(cursor.x, end.x);
    EXPECT_EQ(cursor.y, 0);
}

TEST_F(TextLayerTest, SetTextKeepsAtMost259Characters) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"0123456789"), 0);
    EXPECT_STREQ(TextOf(layer), L"0123456789");
    // Up to 259 characters fit; from 260 on the text is cut to 259 and terminated.
    const struct {
        size_t length;
        intptr_t result;
    } lengths[] = {{258, 0}, {259, 0}, {260, 80}, {261, 80}};
    for (const auto& c : lengths) {
        const std::wstring text(c.length, L'b');
        EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, text.c_str()), c.result) << c.length;
        EXPECT_EQ(std::wstring(TextOf(layer)), text.substr(0, 259)) << c.length;
    }
    // The limit applies to the stored text, not to the drawing. Most of these glyphs lie right of
    // the 240-pixel layer, yet the pen moves on for each one.
    const std::wstring long_(300, L'a');
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, long_.c_str()), 80);
    EXPECT_EQ(std::wstring(TextOf(layer)), long_.substr(0, 259));
    // All 300 were drawn: the cursor stands after the last one.
    EXPECT_EQ(CursorOf(layer).x, 300 * reference_.Glyph(L'a', true).metrics.gmCellIncX);
}

TEST_F(TextLayerTest, AddTextContinuesWhereThePenStopped) {
    LayerRecord* pieces = Make();
    LayerRecord* whole = Make();
    ASSERT_TRUE(pieces && whole);
    Call(pieces, LAYER_COMMAND_SET_TEXT, L"あい\nう");
    // Adding returns 1 on success, whereas setting returns 0 when the text fits.
    EXPECT_EQ(Call(pieces, LAYER_COMMAND_ADD_TEXT, L"えお"), 1);
    Call(whole, LAYER_COMMAND_SET_TEXT, L"あい\nうえお");
    EXPECT_STREQ(TextOf(pieces), L"あい\nうえお");
    EXPECT_EQ(Differences(PixelsOf(pieces).pixels, PixelsOf(whole).pixels), 0);
    const POINT end = CursorOf(whole);
    EXPECT_EQ(CursorOf(pieces).x, end.x);
    EXPECT_EQ(CursorOf(pieces).y, reference_.metrics.tmHeight);
    // A line break returns to the x where that command's text started.
    Call(pieces, LAYER_COMMAND_ADD_TEXT, L"A\nB");
    // The added text starts at end.x, so its break returns there and not to 0: the cursor ends one
    // B further right. The y is two lines down, one break from the first text and one from this.
    EXPECT_EQ(CursorOf(pieces).x, end.x + reference_.Glyph(L'B', true).metrics.gmCellIncX);
    EXPECT_EQ(CursorOf(pieces).y, 2 * reference_.metrics.tmHeight);
}

TEST_F(TextLayerTest, SetTextPosThenAddTextDrawsThereWithoutClearing) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    Call(layer, LAYER_COMMAND_SET_TEXT, L"漢");
    // Moves the pen without touching picture or text, so the first glyph stays and the second is
    // appended to the stored string although it is drawn elsewhere.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT_POS, 100, 20), 1);
    Call(layer, LAYER_COMMAND_ADD_TEXT, L"字");
    Picture expected(Width, Height, 0x00FFFFFFu);
    PaintText(expected, reference_, L"漢", 0, 0, 0xFFFFFFFFu);
    PaintText(expected, reference_, L"字", 100, 20, 0xFFFFFFFFu);
    EXPECT_EQ(Differences(PixelsOf(layer).pixels, Premultiplied(expected)), 0);
    EXPECT_STREQ(TextOf(layer), L"漢字");
}

TEST_F(TextLayerTest, VerticalFaceRunsDownAndBreaksToTheLeft) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    // Taken as a copy, so the edits below reach the layer only through SET_FONT.
    LOGFONTW font = *reinterpret_cast<const LOGFONTW*>(Call(layer, LAYER_COMMAND_GET_FONT));
    std::wcscpy(font.lfFaceName, VerticalFace);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_FONT, reinterpret_cast<intptr_t>(&font)), 1);
    Call(layer, LAYER_COMMAND_TEXT_CLEAR);
    // The text is added at x 200 because SET_TEXT starts again at the left edge, where a break to
    // the left would leave the layer.
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 200, 0);
    Call(layer, LAYER_COMMAND_ADD_TEXT, L"あ\nい");
    ReferenceFont vertical(VerticalFace, -32);
    const ReferenceGlyph second = vertical.Glyph(L'い', true);
    // After the break the pen is one tm left of 200 and back at y 0; then the second glyph's own
    // step is added.
    EXPECT_EQ(CursorOf(layer).x, 200 - vertical.metrics.tmHeight + second.metrics.gmCellIncX);
    EXPECT_EQ(CursorOf(layer).y, second.metrics.gmCellIncY);
    Picture expected(Width, Height, 0x00FFFFFFu);
    const ReferenceGlyph first = vertical.Glyph(L'あ', true);
    expected.Paint(first, vertical.Corner(first, 200, 0), 0xFFFFFFFFu, true);
    expected.Paint(second, vertical.Corner(second, 200 - vertical.metrics.tmHeight, 0), 0xFFFFFFFFu,
                   true);
    EXPECT_EQ(Differences(PixelsOf(layer).pixels, Premultiplied(expected)), 0);
}

TEST_F(TextLayerTest, TextClearEmptiesTextCursorAndPicture) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    Call(layer, LAYER_COMMAND_SET_TEXT, L"あいう");
    Call(layer, LAYER_COMMAND_SET_TEXT_COLOR, static_cast<intptr_t>(0x80ABCDEFu));
    EXPECT_EQ(Call(layer, LAYER_COMMAND_TEXT_CLEAR), 1);
    // Clearing returns the text to null, the state of a new layer, while the text colour is kept.
    EXPECT_EQ(TextOf(layer), nullptr);
    EXPECT_EQ(CursorOf(layer).x, 0);
    EXPECT_EQ(CursorOf(layer).y, 0);
    // Transparent: on the built-in layer that is 0, whatever the text colour.
    EXPECT_EQ(Differences(PixelsOf(layer).pixels, Picture(Width, Height, 0).pixels), 0);
    EXPECT_EQ(static_cast<uint32_t>(Call(layer, LAYER_COMMAND_GET_TEXT_COLOR)), 0x80ABCDEFu);
}

TEST_F(TextLayerTest, StoredSettingsComeBack) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_SHADOW_COLOR, 0x7F010203), 1);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_GET_SHADOW_COLOR), 0x7F010203);
    // A negative margin has to come back with its sign.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_MARGIN, -4, 12), 1);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_GET_MARGIN_X), -4);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_GET_MARGIN_Y), 12);
    // Margins play no part in drawing.
    Call(layer, LAYER_COMMAND_SET_TEXT, L"A");
    EXPECT_EQ(CursorOf(layer).x, reference_.Glyph(L'A', true).metrics.gmCellIncX);
}

TEST_F(TextLayerTest, SetFontUsesFaceHeightAndItalicOnly) {
    LayerRecord* plain = Make();
    LayerRecord* heavy = Make();
    LayerRecord* italic = Make();
    ASSERT_TRUE(plain && heavy && italic);
    LOGFONTW font = *reinterpret_cast<const LOGFONTW*>(Call(plain, LAYER_COMMAND_GET_FONT));
    font.lfWeight = 700;
    // The weight is stored and reported back, but the glyphs come out the same as at 400, as the
    // pixel comparison below shows.
    EXPECT_EQ(Call(heavy, LAYER_COMMAND_SET_FONT, reinterpret_cast<intptr_t>(&font)), 1);
    EXPECT_EQ(reinterpret_cast<const LOGFONTW*>(Call(heavy, LAYER_COMMAND_GET_FONT))->lfWeight,
              700);
    font.lfWeight = 400;
    font.lfItalic = 1;
    Call(italic, LAYER_COMMAND_SET_FONT, reinterpret_cast<intptr_t>(&font));
    for (LayerRecord* layer : {plain, heavy, italic})
        Call(layer, LAYER_COMMAND_SET_TEXT, L"漢字AB");
    EXPECT_EQ(Differences(PixelsOf(plain).pixels, PixelsOf(heavy).pixels), 0);
    EXPECT_GT(Differences(PixelsOf(plain).pixels, PixelsOf(italic).pixels), 0);

    // A smaller height reaches the glyphs.
    font.lfItalic = 0;
    font.lfHeight = -16;
    // A font set on a layer that already has text applies from the next text command on.
    Call(italic, LAYER_COMMAND_SET_FONT, reinterpret_cast<intptr_t>(&font));
    Call(italic, LAYER_COMMAND_SET_TEXT, L"A");
    ReferenceFont small(JapaneseFace, -16);
    EXPECT_EQ(CursorOf(italic).x, small.Glyph(L'A', true).metrics.gmCellIncX);
}

TEST_F(TextLayerTest, SetFontTerminatesTheFaceName) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    LOGFONTW font = {};
    font.lfHeight = -20;
    // Fills all 32 characters and leaves no terminator. The layer has to cut the name to 31 and
    // end it itself, or reading the face name would run on past the array.
    for (wchar_t& c : font.lfFaceName)
        c = L'Z';
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_FONT, reinterpret_cast<intptr_t>(&font)), 1);
    const LOGFONTW* stored = reinterpret_cast<const LOGFONTW*>(Call(layer, LAYER_COMMAND_GET_FONT));
    EXPECT_EQ(std::wcslen(stored->lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L"A"), 0);
    // A null font is refused and the stored one stays. The pointer fetched earlier still shows it,
    // since it points into the layer's record.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_FONT, 0), 0);
    EXPECT_EQ(stored->lfHeight, -20);
}

TEST_F(TextLayerTest, ItsOwnTextCanBeSetAndAddedAgain) {
    LayerRecord* layer = Make();
    LayerRecord* once = Make();
    ASSERT_TRUE(layer && once);
    Call(layer, LAYER_COMMAND_SET_TEXT, L"あいう");
    // The argument is the layer's own buffer. The command must not empty or overwrite that buffer
    // before it has read the text, or it would draw and store something else.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, TextOf(layer)), 0);
    EXPECT_STREQ(TextOf(layer), L"あいう");
    Call(once, LAYER_COMMAND_SET_TEXT, L"あいう");
    EXPECT_EQ(Differences(PixelsOf(layer).pixels, PixelsOf(once).pixels), 0);
    // Appending has the same overlap: the source ends where the new characters are written, so a
    // copy that looks for the terminator while it writes would not stop.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, TextOf(layer)), 1);
    EXPECT_STREQ(TextOf(layer), L"あいうあいう");
    Call(once, LAYER_COMMAND_ADD_TEXT, L"あいう");
    EXPECT_EQ(Differences(PixelsOf(layer).pixels, PixelsOf(once).pixels), 0);
}

TEST_F(TextLayerTest, NullArgumentsAreEmptyOrRefused) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    // Null counts as empty text for SET_TEXT, which leaves an empty string stored. For ADD_TEXT
    // null and empty both return 0 and leave the text alone.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, static_cast<const wchar_t*>(nullptr)), 0);
    ASSERT_NE(TextOf(layer), nullptr);
    EXPECT_STREQ(TextOf(layer), L"");
    Call(layer, LAYER_COMMAND_SET_TEXT, L"A");
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, static_cast<const wchar_t*>(nullptr)), 0);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L""), 0);
    EXPECT_STREQ(TextOf(layer), L"A");
    int32_t x = 0;
    // Both pointers are needed; with either one missing the command is refused.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_GET_TEXT_POS, reinterpret_cast<intptr_t>(&x), 0), 0);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_GET_TEXT_POS, 0, reinterpret_cast<intptr_t>(&x)), 0);
    EXPECT_EQ(layer->Invoke(layer, nullptr, 0, 0), 0);
    EXPECT_EQ(layer->Invoke(nullptr, LAYER_COMMAND_GET_TEXT, 0, 0), 0);
    EXPECT_EQ(layer->Release(nullptr), 0);
    EXPECT_EQ(layer->Draw(nullptr, layer, 0, 0, 1, 1, 0, 0, 1, 1), 0);
}

TEST_F(TextLayerTest, OtherCommandsReachTheBase) {
    LayerRecord* layer = Make();
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(Call(layer, LAYER_COMMAND_GET_LINE_BUFFER), 0);
    const intptr_t dc = Call(layer, LAYER_COMMAND_GET_DC);
    EXPECT_NE(dc, 0);
    Call(layer, LAYER_COMMAND_DELETE_DC, dc);
    // Command names are case-sensitive: this one is not taken as SET_TEXT but passed on to the
    // base, which returns 0 for it, and no text is stored.
    EXPECT_EQ(Call(layer, L"settext", L"A"), 0);
    EXPECT_EQ(TextOf(layer), nullptr);
    EXPECT_EQ(Call(layer, L"NoSuchCommand"), 0);
}

// A text layer on the built-in layer drawn onto another: its glyphs blend over what was there
// and its transparent pixels leave it as it was, in any text colour, also after a clear.
class TextOverBuiltIn : public TextLayerTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TextOverBuiltIn, GlyphsShowAndNothingElse) {
    // Its channels lie between those of the test colours, so the light colours must brighten the
    // target and the dark one must darken it.
    constexpr uint32_t Under = 0xFF204060u;
    const uint32_t colour = GetParam();
    LayerRecord* text = Make(64, 40);
    LayerRecord* target = CreateLayer(L"", 0, 0, 64, 40);
    ASSERT_TRUE(text && target);
    Call(text, LAYER_COMMAND_SET_TEXT_COLOR, static_cast<intptr_t>(colour));
    Call(text, LAYER_COMMAND_SET_TEXT, L"漢");
    FillRectLayer(target, nullptr, Under);
    EXPECT_EQ(text->Draw(text, target, 0, 0, 64, 40, 0, 0, 64, 40), 1);

    Picture glyph(64, 40, 0);
    PaintText(glyph, reference_, L"漢", 0, 0, 0xFFFFFFFFu);
    const Picture drawn = PixelsOf(target);
    int untouched = 0, blended = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i) {
        const uint32_t alpha = glyph.pixels[i] >> 24;
        if (alpha == 0) {
            // The target's alpha byte is masked out, so just the colour is required to stay.
            untouched += (drawn.pixels[i] | 0xFF000000u) == Under;
            continue;
        }
        bool matches = true;
        for (int shift : {0, 8, 16}) {
            const int src = static_cast<int>((colour >> shift) & 0xFFu);
            const int dst = static_cast<int>((Under >> shift) & 0xFFu);
            // Ordinary source-over with the glyph's alpha. For red 0x10 over 0x20 at alpha 127:
            // (16 * 127 + 32 * 128) / 255 = 24. A difference of 2 is allowed because the layer
            // rounds when it premultiplies and the blend rounds again. The text colour's own alpha
            // does not enter.
            const int expected =
                (src * static_cast<int>(alpha) + dst * (255 - static_cast<int>(alpha))) / 255;
            matches = matches && std::abs(static_cast<int>((drawn.pixels[i] >> shift) & 0xFFu) -
                                          expected) <= 2;
        }
        blended += matches;
    }
    int transparent = 0, inked = 0;
    for (uint32_t pixel : glyph.pixels)
        (pixel >> 24 ? inked : transparent) += 1;
    // Without enough covered pixels the two equalities below could hold for an empty glyph.
    ASSERT_GT(inked, 50);
    EXPECT_EQ(untouched, transparent);
    EXPECT_EQ(blended, inked);

    // Cleared, it draws nothing at all.
    EXPECT_EQ(Call(text, LAYER_COMMAND_TEXT_CLEAR), 1);
    FillRectLayer(target, nullptr, Under);
    text->Draw(text, target, 0, 0, 64, 40, 0, 0, 64, 40);
    int changed = 0;
    for (uint32_t pixel : PixelsOf(target).pixels)
        changed += (pixel | 0xFF000000u) != Under;
    EXPECT_EQ(changed, 0);
    DestroyLayer(target);
}

INSTANTIATE_TEST_SUITE_P(Colours, TextOverBuiltIn,
                         ::testing::Values(0xFFFFFFFFu, 0xFFFFE070u, 0xFF102030u, 0x00FFFFFFu));

TEST_F(TextLayerTest, DrawReturnsOneWhateverTheBaseGives) {
    LayerRecord* text = Make(64, 40);
    ASSERT_NE(text, nullptr);
    text->SetVisible(text, 0);
    // The layer is hidden and the target null, and the text layer still answers 1. A null layer,
    // by contrast, gives 0.
    EXPECT_EQ(text->Draw(text, nullptr, 0, 0, 64, 40, 0, 0, 64, 40), 1);
}

TEST_F(TextLayerTest, ReleaseWaitsForTheBaseCount) {
    // Created without Make, because this test destroys the layer itself.
    LayerRecord* layer = CreateLayer(L"Glyphant", 0, 0, 32, 32);
    ASSERT_NE(layer, nullptr);
    Call(layer, LAYER_COMMAND_SET_TEXT, L"A");
    // Both the built-in and the texture layer keep their count at byte 124.
    int32_t* count = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(layer) + 124);
    ASSERT_EQ(*count, 1);
    *count = 2;
    // With a count of 2 this release is not the last. The text has to stay readable until
    // DestroyLayer gives back the remaining reference, so the extension may not be freed ahead of
    // the base.
    EXPECT_EQ(layer->Release(layer), 0);
    EXPECT_STREQ(TextOf(layer), L"A");
    DestroyLayer(layer);
}

TEST_F(TextLayerTest, BasesWithoutAUsableTemplateAreRefused) {
    for (const wchar_t* name : {L"TinyTemplate", L"EmptyTemplate", L"NoSizeTemplate"}) {
        // The template calls load nothing: a layer request loads the module first.
        EXPECT_EQ(CreateLayer(name, 0, 0, 8, 8), nullptr);
        SetLayerModule(name);
        // Being selected is not enough: without a usable template from the base, creating a text
        // layer fails instead of returning a partly built one.
        EXPECT_EQ(CreateLayer(L"Glyphant", 0, 0, 64, 64), nullptr) << name;
    }
}

TEST_F(TextLayerTest, LayersKeepTheirExtensionWhenTheBaseModuleChanges) {
    LayerRecord* older = Make();
    ASSERT_NE(older, nullptr);
    Call(older, LAYER_COMMAND_SET_TEXT, L"あ");
    EXPECT_EQ(CreateLayer(L"WideTemplate", 0, 0, 8, 8), nullptr);
    SetLayerModule(L"WideTemplate");
    ASSERT_EQ(GetTemplateLayerSize(), 400);
    LayerRecord* wide = Make(128, 48);
    ASSERT_NE(wide, nullptr);
    // The older layer's extension sits behind a record of another size than the current
    // template's. Finding it by the current module's size would read the wrong bytes, so each
    // layer has to go by the size it was created with.
    EXPECT_STREQ(TextOf(older), L"あ");
    EXPECT_EQ(Call(older, LAYER_COMMAND_ADD_TEXT, L"い"), 1);
    EXPECT_STREQ(TextOf(older), L"あい");

    EXPECT_EQ(TextOf(wide), nullptr);
    // The same font offset of 24 as on the built-in layer, now counted from the end of a 400-byte
    // record.
    EXPECT_EQ(Call(wide, LAYER_COMMAND_GET_FONT), reinterpret_cast<intptr_t>(wide) + 400 + 24);
    Call(wide, LAYER_COMMAND_SET_TEXT, L"漢");
    Picture expected(128, 48, 0x00FFFFFFu);
    PaintText(expected, reference_, L"漢", 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Differences(PixelsOf(wide).pixels, expected.pixels), 0);
}

TEST_F(TextLayerTest, LockedBasesAreDrawnOverTheirWholeAllocatedPicture) {
    EXPECT_EQ(CreateLayer(L"LockingTemplate", 0, 0, 8, 8), nullptr);
    SetLayerModule(L"LockingTemplate");
    LayerRecord* layer = Make(100, 40);
    ASSERT_NE(layer, nullptr);
    // As on a texture layer: 128 x 64 allocated, rows padded by 8 pixels.
    Picture expected(128, 64, 0x00FFFFFFu, 8);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L""), 0);
    // Column 110 lies outside the 100-pixel layer but inside the 128 allocated, so the glyph has
    // to appear there.
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT_POS, 110, 10), 1);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L"漢"), 1);
    PaintText(expected, reference_, L"漢", 110, 10, 0xFFFFFFFFu);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(Call(layer, L"GetPixels"));
    ASSERT_NE(pixels, nullptr);
    // The copied block includes the padding, (128 + 8) * 64 pixels, so a write into the padding is
    // found as well.
    const std::vector<uint32_t> drawn(pixels, pixels + expected.pixels.size());
    EXPECT_EQ(Differences(drawn, expected.pixels), 0);
    // One lock for the draw, given back; the clear went through "FillRect".
    EXPECT_EQ(Call(layer, L"GetLocks"), 1001);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_TEXT_CLEAR), 1);
    EXPECT_EQ(Call(layer, L"GetLocks"), 1001);
}

// On a base that locks rectangles, text locks only the rows of the lines its glyphs land on,
// keeps that lock for the text added after it on those lines, and gives it back before the
// base is asked anything else or drawn.
TEST_F(TextLayerTest, TextLocksOnlyTheRowsItsGlyphsLandOn) {
    EXPECT_EQ(CreateLayer(L"RowLockingTemplate", 0, 0, 8, 8), nullptr);
    SetLayerModule(L"RowLockingTemplate");
    LayerRecord* layer = Make(120, 120);
    ASSERT_NE(layer, nullptr);
    // The result counts 1000 for a lock and 1 for giving it back, so 1001 is one complete pair.
    // Asking is itself a command to the base and ends a lock still held: the next text has to lock
    // again.
    auto locks = [&] { return Call(layer, L"GetLocks"); };
    auto lockedRows = [&] {
        RECT r = {};
        Call(layer, L"GetLockedRect", reinterpret_cast<intptr_t>(&r));
        return std::make_pair(static_cast<int>(r.top), static_cast<int>(r.bottom));
    };
    Picture expected(128, 128, 0x00FFFFFFu, 8);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_SET_TEXT, L""), 0);

    // Characters added one by one on a line, the first a small one: one lock of that line,
    // across the width.
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 4, 10);
    for (const wchar_t* one : {L"。", L"漢", L"字", L"g"})
        EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, one), 1);
    PaintText(expected, reference_, L"。漢字g", 4, 10, 0xFFFFFFFFu);
    // The line is locked at its full height from the first character on. Locking just the small
    // box of the first glyph would force another lock for the taller one after it.
    EXPECT_EQ(locks(), 1001);
    EXPECT_EQ(lockedRows(), LockedLines(reference_, L"。", 4, 10, 1));
    RECT rect = {};
    Call(layer, L"GetLockedRect", reinterpret_cast<intptr_t>(&rect));
    EXPECT_EQ(rect.left, 0);
    // The locked columns end at the layer's width of 120, not at the allocated 128.
    EXPECT_EQ(rect.right, 120);

    // Two lines lower down, the lock of the first line goes and one of both lines comes.
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 4, 10);
    // Takes a new lock on the first line, the second so far, so that the text further down has one
    // to replace with a third.
    Call(layer, LAYER_COMMAND_ADD_TEXT, L"漢");
    PaintText(expected, reference_, L"漢", 4, 10, 0xFFFFFFFFu);
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 20, 50);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L"あい\nうえ"), 1);
    PaintText(expected, reference_, L"あい", 20, 50, 0xFFFFFFFFu);
    PaintText(expected, reference_, L"うえ", 20, 50 + reference_.metrics.tmHeight, 0xFFFFFFFFu);
    EXPECT_EQ(locks(), 3003);
    EXPECT_EQ(lockedRows(), LockedLines(reference_, L"あい\nうえ", 20, 50, 2));

    // Drawn, the base finds its pixels given back; text wholly outside the layer locks nothing.
    Call(layer, LAYER_COMMAND_ADD_TEXT, L"お");
    // The pen stands behind the last two glyphs on the second line; both are taken to be as wide
    // as the second of them.
    PaintText(expected, reference_, L"お",
              20 + 2 * reference_.Glyph(L'え', true).metrics.gmCellIncX,
              50 + reference_.metrics.tmHeight, 0xFFFFFFFFu);
    layer->Draw(layer, layer, 0, 0, 10, 10, 0, 0, 10, 10);
    // The draw must find the lock from the previous text already given back.
    EXPECT_EQ(Call(layer, L"GetDrawsWhileLocked"), 0);
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 0, 200);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L"か"), 1);
    // One more pair than before, from the text ahead of the draw. The text at y 200 lies below the
    // 120 rows and adds none, though the command still returns 1.
    EXPECT_EQ(locks(), 4004);
    // Nor does text that only moves the pen.
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 0, 60);
    EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, L" \t\x3000"), 1);
    EXPECT_EQ(locks(), 4004);

    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(Call(layer, L"GetPixels"));
    ASSERT_NE(pixels, nullptr);
    const std::vector<uint32_t> drawn(pixels, pixels + expected.pixels.size());
    EXPECT_EQ(Differences(drawn, expected.pixels), 0);
}

// A vertical face runs down a column: its text locks every row of the layer, once.
TEST_F(TextLayerTest, VerticalTextLocksTheWholeColumnOnce) {
    EXPECT_EQ(CreateLayer(L"RowLockingTemplate", 0, 0, 8, 8), nullptr);
    SetLayerModule(L"RowLockingTemplate");
    LayerRecord* layer = Make(120, 120);
    ASSERT_NE(layer, nullptr);
    LOGFONTW font = *reinterpret_cast<const LOGFONTW*>(Call(layer, LAYER_COMMAND_GET_FONT));
    std::wcscpy(font.lfFaceName, VerticalFace);
    Call(layer, LAYER_COMMAND_SET_FONT, reinterpret_cast<intptr_t>(&font));
    Call(layer, LAYER_COMMAND_SET_TEXT_POS, 80, 0);
    for (const wchar_t* one : {L"あ", L"い", L"う"})
        EXPECT_EQ(Call(layer, LAYER_COMMAND_ADD_TEXT, one), 1);
    // Three characters in three commands share one lock. Locking the rows of one glyph at a time
    // would need a new lock for each step down the column.
    EXPECT_EQ(Call(layer, L"GetLocks"), 1001);
    RECT r = {};
    Call(layer, L"GetLockedRect", reinterpret_cast<intptr_t>(&r));
    EXPECT_EQ(r.top, 0);
    // The rows run to the layer's height of 120.
    EXPECT_EQ(r.bottom, 120);
}

} // namespace
