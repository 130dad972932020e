// The glyph rasteriser against what GetGlyphOutlineW itself returns for the same font.
#include "Font.h"
#include "GlyphReference.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace {

// Draws text with one Font into in-memory pictures and compares pixels and pen movement with the
// bitmaps and metrics GDI gives for the same face and height. Begin creates the font, points it at
// a picture and opens drawing; Text draws and returns how far the pen moved. Expected pictures are
// painted from reference glyphs, or drawn again piece by piece at computed positions. Most
// pictures start filled with Sentinel, so a stray write counts as a difference. The blitters and
// ClipRect are also called directly on small arrays.
constexpr uint32_t Sentinel = 0x12345678u;
// Red, green and blue differ (0x30, 0x60, 0xC0), so swapped channels would show as a difference.
constexpr uint32_t Colour = 0xFF3060C0u;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { dc_ = CreateCompatibleDC(nullptr); }
    void TearDown() override {
        // Drawing ends before the device context it was begun on is deleted. By now the test's own
        // pictures are gone, so EndDraw must not write to the target, and it must accept a font
        // whose drawing was never begun or has already ended.
        font_.EndDraw();
        DeleteDC(dc_);
    }

    // Draws into picture (its first `width` columns are the target) with the given face.
    void Begin(Picture& picture, const wchar_t* face = JapaneseFace, int height = -32,
               D3DFORMAT format = D3DFMT_A8R8G8B8) {
        // A failed assertion here leaves Begin alone; the calling test carries on, with no target
        // set and no drawing begun.
        ASSERT_TRUE(font_.Create(face, height, false, false));
        // The pitch is in bytes, the stride in pixels of four bytes. Width is passed without the
        // extra columns, so the font has to step by the stride but clip at the width.
        font_.SetTarget(picture.pixels.data(), picture.stride * 4, format, picture.width,
                        picture.height);
        font_.BeginDraw(dc_);
    }

    POINT Text(const wchar_t* text, int x, int y, bool gray = true) {
        // Starts at -1 so that a draw which leaves the advance unwritten is told apart from one
        // that reports no movement.
        POINT advance = {-1, -1};
        if (gray)
            font_.DrawTextGray(&advance, x, y, Colour, text);
        else
            font_.DrawText(&advance, x, y, Colour, text);
        return advance;
    }

    HDC dc_ = nullptr;
    Font font_;
};

// One character drawn alone: gray picks the antialiased draw, otherwise the one-bit draw is
// compared.
struct GlyphCase {
    const wchar_t* face;
    wchar_t ch;
    bool gray;
};

class FontGlyphTest : public FontTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(FontGlyphTest, PixelsAreTheOutlineBitmap) {
    const GlyphCase c = GetParam();
    ReferenceFont reference(c.face, -32);
    const ReferenceGlyph glyph = reference.Glyph(c.ch, c.gray);
    // Guards against an empty or nearly empty glyph, with which the picture comparison would prove
    // little.
    ASSERT_GT(glyph.metrics.gmBlackBoxX, 2u);
    Picture drawn(200, 120, Sentinel);
    Begin(drawn, c.face);
    const wchar_t text[] = {c.ch, 0};
    const POINT advance = Text(text, 40, 30, c.gray);
    EXPECT_EQ(advance.x, glyph.metrics.gmCellIncX);
    EXPECT_EQ(advance.y, glyph.metrics.gmCellIncY);

    Picture expected(200, 120, Sentinel);
    // Corner turns the pen position into the top-left of the glyph's box. The whole picture is
    // compared afterwards, so pixels written outside that box fail the test too.
    expected.Paint(glyph, reference.Corner(glyph, 40, 30), Colour, c.gray);
    EXPECT_EQ(Differences(drawn.pixels, expected.pixels), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, FontGlyphTest,
    ::testing::Values(GlyphCase{JapaneseFace, L'A', true}, GlyphCase{JapaneseFace, L'g', true},
                      GlyphCase{JapaneseFace, L'あ', true}, GlyphCase{JapaneseFace, L'漢', true},
                      GlyphCase{JapaneseFace, L'あ', false}, GlyphCase{JapaneseFace, L'W', false},
                      GlyphCase{VerticalFace, L'あ', true}, GlyphCase{VerticalFace, L'ー', true}));

TEST_F(FontTest, JapaneseFaceHasJapaneseGlyphs) {
    // The replacement font must be in place, or every Japanese glyph is the same fallback box.
    ReferenceFont reference(JapaneseFace, -32);
    const ReferenceGlyph a = reference.Glyph(L'あ', true);
    const ReferenceGlyph b = reference.Glyph(L'漢', true);
    EXPECT_NE(a.bits, b.bits);
    // A negative height asks GDI for the character height without internal leading, so the full
    // cell of a 32-pixel font is at least 32 high.
    EXPECT_GE(reference.metrics.tmHeight, 32);
}

TEST_F(FontTest, PenRulesFollowTheTextMetrics) {
    ReferenceFont reference(JapaneseFace, -32);
    const int tm = reference.metrics.tmHeight;
    const int a = reference.Glyph(L'A', true).metrics.gmCellIncX;
    const int b = reference.Glyph(L'B', true).metrics.gmCellIncX;
    Picture picture(400, 200, Sentinel);
    Begin(picture);
    // Expected advances from the start of the text. With a tm of 32 a space moves 16, a tab 128
    // and U+3000 32. Carriage return and line feed each break the line, so "\r\n" goes down by 64,
    // and x then counts just the last line. The U+3000 literal is split because B is a hex digit
    // and would otherwise be read as part of the escape.
    struct {
        const wchar_t* text;
        LONG x, y;
    } cases[] = {
        {L"A B", a + tm / 2 + b, 0},
        {L"A\tB", a + 4 * tm + b, 0},
        {L"A\x3000"
         L"B",
         a + tm + b, 0},
        {L"a\r\nb", reference.Glyph(L'b', true).metrics.gmCellIncX, 2 * tm},
        {L"AB\nA", a, tm},
        {L"", 0, 0},
    };
    for (const auto& c : cases) {
        const POINT advance = Text(c.text, 10, 10);
        EXPECT_EQ(advance.x, c.x) << static_cast<const void*>(c.text);
        EXPECT_EQ(advance.y, c.y) << static_cast<const void*>(c.text);
    }
    // Null text still writes the advance: both values must change from -1 to 0.
    POINT advance = {-1, -1};
    font_.DrawTextGray(&advance, 0, 0, Colour, nullptr);
    EXPECT_EQ(advance.x, 0);
    EXPECT_EQ(advance.y, 0);
}

// The rows a text's glyphs land on, before it is drawn: the union of their boxes.
TEST_F(FontTest, MeasuredRowsHoldEveryGlyphBox) {
    ReferenceFont reference(JapaneseFace, -32);
    const int tm = reference.metrics.tmHeight;
    Picture picture(400, 200, Sentinel);
    Begin(picture);
    // Gives a glyph's rows as top and one past the bottom, the half-open form MeasureRows is
    // compared with.
    auto box = [&](wchar_t ch, int x, int y) {
        const ReferenceGlyph glyph = reference.Glyph(ch, true);
        const int top = reference.Corner(glyph, x, y).y;
        return std::make_pair(top, top + static_cast<int>(glyph.metrics.gmBlackBoxY));
    };
    // Two lines give the top of the first glyph's box and the bottom of the second's, one tm
    // lower. Text made of blanks lands on no row and gives 0, 0 instead of leaving the -1 start
    // values.
    struct {
        const wchar_t* text;
        std::pair<int, int> rows;
    } cases[] = {
        {L"a", box(L'a', 10, 20)},
        {L"a\ng", {box(L'a', 10, 20).first, box(L'g', 10, 20 + tm).second}},
        {L" \t\x3000", {0, 0}},
        {L"", {0, 0}},
    };
    for (const auto& c : cases) {
        int32_t top = -1, bottom = -1;
        font_.MeasureRows(&top, &bottom, 10, 20, c.text, true);
        EXPECT_EQ(std::make_pair(static_cast<int>(top), static_cast<int>(bottom)), c.rows)
            << static_cast<const void*>(c.text);
    }
}

// A measure keeps the glyphs' metrics for the draw that follows; a draw of another text
// than the one measured must not take them.
TEST_F(FontTest, DrawAfterAMeasureIsTheSameDraw) {
    Picture plain(300, 60, Sentinel), measured(300, 60, Sentinel), other(300, 60, Sentinel);
    Begin(plain);
    Text(L"漢字Ag", 0, 0);
    Begin(measured);
    // Null row pointers are accepted; here the measure is made just for the metrics it leaves
    // behind.
    font_.MeasureRows(nullptr, nullptr, 0, 0, L"漢字Ag", true);
    Text(L"漢字Ag", 0, 0);
    EXPECT_EQ(Differences(plain.pixels, measured.pixels), 0);
    Begin(other);
    // The measured text shares its first character with the drawn one and differs from the second
    // on, so metrics reused by position alone would put wrong glyphs into the picture.
    font_.MeasureRows(nullptr, nullptr, 0, 0, L"漢あW", true);
    Text(L"漢字Ag", 0, 0);
    EXPECT_EQ(Differences(plain.pixels, other.pixels), 0);
}

TEST_F(FontTest, LineBreakReturnsToTheStartingX) {
    ReferenceFont reference(JapaneseFace, -32);
    const int tm = reference.metrics.tmHeight;
    Picture joined(300, 160, Sentinel);
    Begin(joined);
    Text(L"あ\r\nい", 20, 5);
    font_.EndDraw();

    Picture apart(300, 160, Sentinel);
    Begin(apart);
    Text(L"あ", 20, 5);
    // The second line starts at x 20 again, not at 0, and two tm down because "\r\n" counts as two
    // breaks.
    Text(L"い", 20, 5 + 2 * tm);
    EXPECT_EQ(Differences(joined.pixels, apart.pixels), 0);
}

TEST_F(FontTest, VerticalFaceBreaksLinesToTheLeft) {
    ReferenceFont reference(VerticalFace, -32);
    const int tm = reference.metrics.tmHeight;
    const ReferenceGlyph first = reference.Glyph(L'あ', true);
    Picture joined(300, 200, Sentinel);
    Begin(joined, VerticalFace);
    const POINT advance = Text(L"あ\nい", 200, 20);
    const ReferenceGlyph second = reference.Glyph(L'い', true);
    // In a vertical face a line break moves the pen one tm to the left and back to the starting y.
    // The advance therefore holds -tm plus the second glyph's own step, and y counts that glyph
    // alone.
    EXPECT_EQ(advance.x, -tm + second.metrics.gmCellIncX);
    EXPECT_EQ(advance.y, second.metrics.gmCellIncY);
    // A space moves the pen down by tm / 2 here. This text is drawn into the joined picture as
    // well, which is why it is repeated for the other one below.
    EXPECT_EQ(Text(L"あ い", 0, 0).y,
              first.metrics.gmCellIncY + tm / 2 + second.metrics.gmCellIncY);
    font_.EndDraw();

    Picture apart(300, 200, Sentinel);
    Begin(apart, VerticalFace);
    Text(L"あ", 200, 20);
    Text(L"い", 200 - tm, 20);
    Text(L"あ い", 0, 0);
    EXPECT_EQ(Differences(joined.pixels, apart.pixels), 0);
}

TEST_F(FontTest, GlyphsAreCutAtTheTargetEdges) {
    ReferenceFont reference(JapaneseFace, -32);
    const ReferenceGlyph glyph = reference.Glyph(L'漢', true);
    // Extra columns right of the target show any write past its width.
    Picture drawn(100, 60, Sentinel, 16);
    Begin(drawn);
    Text(L"漢", 90, 40);
    Text(L"漢", 140, 0);   // wholly right of the target
    Text(L"漢", -10, -20); // crossing the top-left corner

    Picture expected(100, 60, Sentinel, 16);
    // The glyph at x 140 is not painted here: the draw must leave no trace of it, neither in the
    // target nor in the extra columns.
    expected.Paint(glyph, reference.Corner(glyph, 90, 40), Colour, true);
    expected.Paint(glyph, reference.Corner(glyph, -10, -20), Colour, true);
    EXPECT_EQ(Differences(drawn.pixels, expected.pixels), 0);
}

TEST_F(FontTest, OtherTargetFormatsAdvanceWithoutWriting) {
    Picture argb(300, 60, Sentinel);
    Begin(argb);
    const POINT drawn = Text(L"あいう", 0, 0);
    font_.EndDraw();

    Picture xrgb(300, 60, Sentinel);
    // A format without alpha gets no pixels, yet the pen moves as if the text had been drawn, so
    // the layout does not depend on the target.
    Begin(xrgb, JapaneseFace, -32, D3DFMT_X8R8G8B8);
    const POINT skipped = Text(L"あいう", 0, 0);
    EXPECT_EQ(skipped.x, drawn.x);
    EXPECT_EQ(skipped.y, drawn.y);
    EXPECT_EQ(Differences(xrgb.pixels, Picture(300, 60, Sentinel).pixels), 0);
}

TEST_F(FontTest, GrayLevelsBecomeAlpha) {
    // Levels above 64 do not come from GDI; they must not read past the table.
    uint8_t levels[8] = {0, 1, 32, 64, 200, 255, 16, 63};
    PixelBox src = {0, 0, 8, 1, 8, levels};
    // Left uninitialised, so level 0 has to be written as well: colour with alpha 0, not a skipped
    // pixel.
    uint32_t out[8];
    PixelBox dst = {0, 0, 8, 1, sizeof out, reinterpret_cast<uint8_t*>(out)};
    Font::BlitGray(0x80112233u, dst, src);
    // Alpha is level * 255 / 64 rounded down: 32 gives 127 and 63 gives 251. Levels above 64 give
    // 255. The colour's own alpha of 0x80 plays no part.
    const uint8_t alpha[8] = {0, 3, 127, 255, 255, 255, 63, 251};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], static_cast<uint32_t>(alpha[i]) << 24 | 0x112233u) << i;
}

TEST_F(FontTest, PremultipliedGrayLevelsScaleTheColour) {
    uint8_t levels[6] = {0, 1, 32, 64, 200, 16};
    PixelBox src = {0, 0, 6, 1, 6, levels};
    uint32_t out[6];
    PixelBox dst = {0, 0, 6, 1, sizeof out, reinterpret_cast<uint8_t*>(out)};
    Font::BlitGrayPremultiplied(0x80FF8040u, dst, src);
    // Alpha 0, 3, 127, 255, 255, 63; each channel times alpha / 255, rounded.
    const uint32_t expected[6] = {0x00000000u, 0x03030201u, 0x7F7F4020u,
                                  0xFFFF8040u, 0xFFFF8040u, 0x3F3F2010u};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST_F(FontTest, MonoGlyphsAreOpaqueInTheColour) {
    uint8_t bits[4] = {0xA0, 0, 0, 0}; // columns 0 and 2 set
    PixelBox src = {0, 0, 4, 1, 4, bits};
    uint32_t out[4] = {1, 2, 3, 4};
    PixelBox dst = {0, 0, 4, 1, sizeof out, reinterpret_cast<uint8_t*>(out)};
    // The highest bit is the leftmost column. Set bits become opaque even though the colour's
    // alpha is 0; clear bits leave the pixel as it was, here 2 and 4.
    Font::BlitMono(0x00FF0000u, dst, src);
    EXPECT_EQ(out[0], 0xFFFF0000u);
    EXPECT_EQ(out[1], 2u);
    EXPECT_EQ(out[2], 0xFFFF0000u);
    EXPECT_EQ(out[3], 4u);
}

TEST_F(FontTest, ClipRectCutsBothBoxes) {
    // A 10 x 10 source against a 100 x 60 target. What is cut from one side of dst is cut from the
    // same side of src: left -3 becomes 0 and src.left becomes 3. A box wholly outside ends up
    // inverted, such as 120 to 100, and is reported as not kept, though both boxes have been
    // changed.
    struct {
        PixelBox dst;
        bool kept;
        PixelBox clippedDst, clippedSrc;
    } cases[] = {
        {{-3, -2, 7, 8, 0, nullptr}, true, {0, 0, 7, 8, 0, nullptr}, {3, 2, 10, 10, 0, nullptr}},
        {{95, 55, 105, 65, 0, nullptr},
         true,
         {95, 55, 100, 60, 0, nullptr},
         {0, 0, 5, 5, 0, nullptr}},
        {{120, 0, 130, 10, 0, nullptr},
         false,
         {120, 0, 100, 10, 0, nullptr},
         {0, 0, -20, 10, 0, nullptr}},
        {{0, -30, 10, -20, 0, nullptr},
         false,
         {0, 0, 10, -20, 0, nullptr},
         {0, 30, 10, 10, 0, nullptr}},
    };
    for (auto& c : cases) {
        PixelBox src = {0, 0, 10, 10, 0, nullptr};
        PixelBox dst = c.dst;
        EXPECT_EQ(Font::ClipRect(dst, src, 100, 60), c.kept);
        EXPECT_EQ(dst.left, c.clippedDst.left);
        EXPECT_EQ(dst.top, c.clippedDst.top);
        EXPECT_EQ(dst.right, c.clippedDst.right);
        EXPECT_EQ(dst.bottom, c.clippedDst.bottom);
        EXPECT_EQ(src.left, c.clippedSrc.left);
        EXPECT_EQ(src.top, c.clippedSrc.top);
        EXPECT_EQ(src.right, c.clippedSrc.right);
        EXPECT_EQ(src.bottom, c.clippedSrc.bottom);
    }
}

TEST_F(FontTest, GlyphBufferHoldsGlyphsOfAnyHeight) {
    // Height 0 lets the mapper choose, so glyphs need more than height x height x 4 bytes;
    // large heights would overflow that product.
    for (int height : {0, -1, 1, 200, -23171, 40000, INT_MIN}) {
        Picture drawn(64, 64, Sentinel);
        Begin(drawn, JapaneseFace, height);
        Text(L"あA漢\x0001", 0, 0);
        font_.EndDraw();
    }
    ReferenceFont reference(JapaneseFace, 0);
    const ReferenceGlyph glyph = reference.Glyph(L'漢', true);
    ASSERT_GT(glyph.bits.size(), 0u);
    Picture drawn(120, 120, Sentinel);
    Begin(drawn, JapaneseFace, 0);
    Text(L"漢", 10, 10);
    Picture expected(120, 120, Sentinel);
    expected.Paint(glyph, reference.Corner(glyph, 10, 10), Colour, true);
    EXPECT_EQ(Differences(drawn.pixels, expected.pixels), 0);
}

TEST_F(FontTest, EmptyGlyphsOnlyMoveThePen) {
    // GDI reports a 1 x 1 box and no bytes for a no-break space: nothing may be read from
    // the buffer.
    ReferenceFont reference(JapaneseFace, -32);
    GLYPHMETRICS metrics = {};
    // MAT2 holds fixed-point numbers as fraction, then whole part, so {0, 1} is 1.0. A size of 0
    // with no buffer asks for the byte count; a failure would be GDI_ERROR, not 0.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    ASSERT_EQ(0u, GetGlyphOutlineW(reference.Dc(), L'\x00A0', GGO_GRAY8_BITMAP, &metrics, 0,
                                   nullptr, &identity));
    Picture picture(64, 64, Sentinel);
    Begin(picture);
    EXPECT_EQ(Text(L"\x00A0", 10, 10).x, metrics.gmCellIncX);
    EXPECT_EQ(Text(L"\x00A0", 10, 10, false).x, metrics.gmCellIncX);
    EXPECT_EQ(Differences(picture.pixels, Picture(64, 64, Sentinel).pixels), 0);
}

TEST_F(FontTest, DrawingOutsideBeginAndEndDoesNothing) {
    Picture picture(64, 64, Sentinel);
    ASSERT_TRUE(font_.Create(JapaneseFace, -32, false, false));
    font_.SetTarget(picture.pixels.data(), picture.stride * 4, D3DFMT_A8R8G8B8, 64, 64);
    const POINT advance = Text(L"あ", 0, 0);
    EXPECT_EQ(advance.x, 0);
    // Beginning with a null device context must not open drawing either.
    font_.BeginDraw(nullptr);
    Text(L"あ", 0, 0);
    EXPECT_EQ(Differences(picture.pixels, Picture(64, 64, Sentinel).pixels), 0);
}

TEST_F(FontTest, CharABCCoversTheBlackBox) {
    // Begin needs some target; nothing is drawn into this one.
    Picture picture(8, 8, 0);
    Begin(picture);
    ReferenceFont reference(JapaneseFace, -32);
    for (wchar_t ch : {L'A', L'j', L'あ'}) {
        ABC abc = {};
        font_.GetCharABC(ch, &abc);
        // abcB has to be at least as wide as the antialiased box, so space reserved from it holds
        // the glyph.
        EXPECT_GE(abc.abcB, reference.Glyph(ch, true).metrics.gmBlackBoxX);
        EXPECT_GT(abc.abcB, 0u);
    }
}

} // namespace
