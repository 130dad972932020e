// The built-in layer's Draw: copy, alpha and rule-mask modes, pixel by pixel.
#include "ScriptedLayer.h"
#include "layer/DefaultLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws small layers onto each other through the functions in their records and compares the
// destination with what each blend mode must give. NewLayer makes layers that are released when
// their pointer goes, Fill and FillNamed write straight into the pixel rows, and Draw runs the
// call under test. At and Table read the result back, Table as a string of letters that shows
// which source pixel landed where. GDI may hold drawing back, so it is flushed before the memory
// is read.
struct LayerDeleter {
    void operator()(LayerRecord* layer) const {
        if (layer)
            layer->Release(layer);
    }
};
using LayerPtr = std::unique_ptr<LayerRecord, LayerDeleter>;

// The mode is passed on unchecked, so a test can also ask for one that Draw does not know.
LayerPtr NewLayer(int w, int h, int mode) {
    LayerPtr layer(InstantiationDefaultLayer(0, 0, w, h));
    layer->SetBlendMode(layer.get(), mode);
    return layer;
}

// Invoke returns a plain integer, here the address of an array of row pointers, indexed by y and
// then x. The cast treats pixels as 32 bits wide.
uint32_t** Rows(LayerRecord* layer) {
    return reinterpret_cast<uint32_t**>(layer->Invoke(layer, L"GetLineBuffer", 0, 0));
}

// Writes all 32 bits, so the alpha byte is set exactly as given, which GDI fills would not
// promise.
void Fill(LayerRecord* layer, uint32_t pixel) {
    uint32_t** rows = Rows(layer);
    for (int y = 0; y < layer->GetHeight(layer); ++y)
        for (int x = 0; x < layer->GetWidth(layer); ++x)
            rows[y][x] = pixel;
}

uint32_t At(LayerRecord* layer, int x, int y) {
    // Drawing that GDI still has queued on this thread would not yet be in the bitmap's memory.
    GdiFlush();
    return Rows(layer)[y][x];
}

int Draw(LayerRecord* src, LayerRecord* dst, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
         int sh) {
    const int result = src->Draw(src, dst, dx, dy, dw, dh, sx, sy, sw, sh);
    GdiFlush();
    return result;
}

// Source pixels are named by letters, row by row ("abc/def"); '.' is the destination's own
// background. A table lists the destination rows, separated by '/'.
constexpr uint32_t Background = 0x11223344u;
// 'a' is 0x61, so its pixel is 0xA061C323. Up to 'z' the product stays below 24 bits, so the alpha
// byte remains 0xA0 and each letter has its own colour.
uint32_t SourcePixel(char name) {
    return 0xA0000000u | (static_cast<uint32_t>(name) * 0x010203u);
}

// With a width of 3, pixel (0, 1) is 'd'. A layer may have at most 26 pixels, because Table looks
// only for 'a' to 'z'.
void FillNamed(LayerRecord* layer) {
    uint32_t** rows = Rows(layer);
    const int w = layer->GetWidth(layer);
    for (int y = 0; y < layer->GetHeight(layer); ++y)
        for (int x = 0; x < w; ++x)
            rows[y][x] = SourcePixel(static_cast<char>('a' + y * w + x));
}

// The caller passes the function that turns a letter into its expected pixel, so the same pictures
// serve modes that change the colour or the alpha byte. A pixel that is neither a letter nor the
// background shows as '?', which no expected table contains.
std::string Table(LayerRecord* layer, uint32_t (*expected)(char), uint32_t background) {
    std::string table;
    for (int y = 0; y < layer->GetHeight(layer); ++y) {
        if (y)
            table += '/';
        for (int x = 0; x < layer->GetWidth(layer); ++x) {
            const uint32_t pixel = At(layer, x, y);
            char name = '?';
            if (pixel == background)
                name = '.';
            // A letter wins over the background, and if several letters share a pixel value the
            // last one is taken.
            for (char c = 'a'; c <= 'z'; ++c)
                if (pixel == expected(c))
                    name = c;
            table += name;
        }
    }
    return table;
}

// The destination rectangle comes first and then the source rectangle, in the order Draw takes
// them. The expected text is the whole destination after the call.
struct BlitCase {
    const char* label;
    int dx, dy, dw, dh, sx, sy, sw, sh;
    const char* expected;
};
std::ostream& operator<<(std::ostream& out, const BlitCase& c) {
    return out << c.label;
}

// Copy mode: source 3 x 2 ("abc/def") onto a destination of 4 x 3.
class DefaultLayerCopy : public ::testing::TestWithParam<BlitCase> {};

TEST_P(DefaultLayerCopy, DrawsTheExactPixels) {
    const BlitCase c = GetParam();
    LayerPtr src = NewLayer(3, 2, BlendCopy);
    LayerPtr dst = NewLayer(4, 3, BlendCopy);
    FillNamed(src.get());
    Fill(dst.get(), Background);
    // Success is expected in each case, including those where no pixel lands on the layer.
    EXPECT_EQ(Draw(src.get(), dst.get(), c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh), 1);
    EXPECT_EQ(Table(dst.get(), SourcePixel, Background), c.expected);
}

// Moved to (-1, -1), the source loses its first row and column, so "ef" lands in the corner.
// Doubled, "ab" becomes "aabb"; starting at -3 only its last column reaches column 0, a 'b' in
// both rows. Halving keeps one pixel, 'a', and does not average the four.
INSTANTIATE_TEST_SUITE_P(
    Tables, DefaultLayerCopy,
    ::testing::Values(
        BlitCase{"whole", 0, 0, 3, 2, 0, 0, 3, 2, "abc./def./...."},
        BlitCase{"offset", 1, 1, 3, 2, 0, 0, 3, 2, "..../.abc/.def"},
        BlitCase{"starts off the layer", -1, -1, 3, 2, 0, 0, 3, 2, "ef../..../...."},
        BlitCase{"ends off the layer", 2, 2, 3, 2, 0, 0, 3, 2, "..../..../..ab"},
        BlitCase{"part of the source", 0, 0, 2, 1, 1, 1, 2, 1, "ef../..../...."},
        BlitCase{"doubled", 0, 0, 4, 2, 0, 0, 2, 1, "aabb/aabb/...."},
        BlitCase{"halved", 0, 0, 1, 1, 0, 0, 2, 2, "a.../..../...."},
        BlitCase{"stretched, ends at the left edge", -4, 0, 4, 2, 0, 0, 2, 1, "..../..../...."},
        BlitCase{"stretched, one column on", -3, 0, 4, 2, 0, 0, 2, 1, "b.../b.../...."},
        BlitCase{"stretched, begins at the right edge", 4, 0, 4, 2, 0, 0, 2, 1, "..../..../...."},
        BlitCase{"stretched, below the bottom", 0, 3, 4, 2, 0, 0, 2, 1, "..../..../...."},
        BlitCase{"stretched, last row on", 0, 2, 4, 2, 0, 0, 2, 1, "..../..../aabb"}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return std::to_string(info.index); });

// Alpha mode with opaque pixels ('r' named source pixels over blue): the visible part of a
// rectangle that reaches outside either layer is drawn.
constexpr uint32_t Red = 0xFFFF0000u;
// Both colours have alpha 255, so a drawn pixel is exactly red and an untouched one exactly blue,
// and the table can compare for equality.
constexpr uint32_t Blue = 0xFF0000FFu;
uint32_t RedPixel(char name) {
    // Other letters get a value that is neither red nor blue, so only 'r' and '.' can be matched.
    return name == 'r' ? Red : 0x01010101u;
}

class DefaultLayerAlphaClip : public ::testing::TestWithParam<BlitCase> {};

TEST_P(DefaultLayerAlphaClip, DrawsTheVisiblePart) {
    const BlitCase c = GetParam();
    LayerPtr src = NewLayer(4, 4, BlendAlpha);
    LayerPtr dst = NewLayer(4, 4, BlendAlpha);
    Fill(src.get(), Red);
    Fill(dst.get(), Blue);
    EXPECT_EQ(Draw(src.get(), dst.get(), c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh), 1);
    EXPECT_EQ(Table(dst.get(), RedPixel, Blue), c.expected);
}

// AlphaBlend refuses a source rectangle that leaves its bitmap, so these cases need both
// rectangles cut first. A source starting at -3 with width 4 has only its column 0 inside, and
// that belongs to destination column 3.
INSTANTIATE_TEST_SUITE_P(
    Tables, DefaultLayerAlphaClip,
    ::testing::Values(BlitCase{"inside", 1, 1, 2, 2, 0, 0, 2, 2, "..../.rr./.rr./...."},
                      BlitCase{"destination starts off the layer", -2, -2, 4, 4, 0, 0, 4, 4,
                               "rr../rr../..../...."},
                      BlitCase{"destination ends off the layer", 3, 2, 4, 4, 0, 0, 4, 4,
                               "..../..../...r/...r"},
                      BlitCase{"source reaches past its right edge", 0, 0, 4, 4, 2, 0, 4, 4,
                               "rr../rr../rr../rr.."},
                      BlitCase{"source starts before its left edge", 0, 0, 4, 1, -3, 0, 4, 1,
                               "...r/..../..../...."},
                      BlitCase{"scaled and cut", -2, 0, 8, 2, 0, 0, 4, 1, "rrrr/rrrr/..../...."},
                      BlitCase{"entirely off", 10, 10, 4, 4, 0, 0, 4, 4, "..../..../..../...."}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return std::to_string(info.index); });

uint8_t Channel(uint32_t pixel, int shift) {
    return static_cast<uint8_t>(pixel >> shift);
}

TEST(DefaultLayerAlpha, BlendsPremultipliedPixelsWithTheLayerAlpha) {
    LayerPtr src = NewLayer(2, 1, BlendAlpha);
    LayerPtr dst = NewLayer(2, 1, BlendAlpha);
    // Source colours are premultiplied: in the first pixel no colour exceeds the alpha 0x80. The
    // second is opaque, so only the layer's alpha thins it.
    const uint32_t sources[2] = {0x80402010u, 0xFF10E070u};
    const uint32_t destinations[2] = {0xFF8040C0u, 0x40204060u};
    for (int x = 0; x < 2; ++x) {
        Rows(src.get())[0][x] = sources[x];
        Rows(dst.get())[0][x] = destinations[x];
    }
    src->SetAlpha(src.get(), 200);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 1, 0, 0, 2, 1), 1);
    // AlphaBlend's own formula: the source scaled by the constant alpha first, then laid
    // over what its scaled alpha leaves of the destination.
    for (int x = 0; x < 2; ++x) {
        // First pixel: alpha 128 * 200 / 255 rounds to 100. Its red 64 becomes 50, and the
        // destination's 128 keeps 155 / 255 of itself, 77.8, so about 127.8 is expected.
        const double scaledAlpha = std::round(Channel(sources[x], 24) * 200 / 255.0);
        for (int shift = 0; shift < 32; shift += 8) {
            const double expected = std::round(Channel(sources[x], shift) * 200 / 255.0) +
                                    Channel(destinations[x], shift) * (255 - scaledAlpha) / 255;
            // The expected value is not rounded at the end, so a difference of one allows for
            // GDI's own rounding.
            EXPECT_NEAR(Channel(At(dst.get(), x, 0), shift), expected, 1.0)
                << "pixel " << x << " shift " << shift;
        }
    }
}

TEST(DefaultLayerAlpha, RectanglesThatCannotBeBlendedReturnZero) {
    LayerPtr src = NewLayer(4, 4, BlendAlpha);
    LayerPtr dst = NewLayer(4, 4, BlendAlpha);
    Fill(src.get(), Red);
    Fill(dst.get(), Blue);
    // A negative width or an empty source is refused in alpha mode, while copy mode reports
    // success for such rectangles.
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, -4, 4, 0, 0, 4, 4), 0);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 4, 4, 0, 0, 4, 0), 0);
    EXPECT_EQ(At(dst.get(), 0, 0), Blue);
}

TEST(DefaultLayerDraw, InvisibleOrTransparentSourceDrawsNothingAndSucceeds) {
    LayerPtr src = NewLayer(2, 2, BlendCopy);
    LayerPtr dst = NewLayer(2, 2, BlendCopy);
    Fill(src.get(), Red);
    Fill(dst.get(), Blue);
    src->SetAlpha(src.get(), 0);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 2, 0, 0, 2, 2), 1);
    // Alpha goes back to 255 so that the second draw is stopped by visibility alone. The single
    // pixel check at the end covers both draws.
    src->SetAlpha(src.get(), 255);
    src->SetVisible(src.get(), 0);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 2, 0, 0, 2, 2), 1);
    EXPECT_EQ(At(dst.get(), 1, 1), Blue);
}

TEST(DefaultLayerDraw, UnknownBlendModeDrawsNothingAndReturnsZero) {
    // The source's mode decides how Draw works: the destination is an ordinary copy layer and the
    // call still fails.
    LayerPtr src = NewLayer(2, 2, 7);
    LayerPtr dst = NewLayer(2, 2, BlendCopy);
    Fill(src.get(), Red);
    Fill(dst.get(), Blue);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 2, 0, 0, 2, 2), 0);
    EXPECT_EQ(At(dst.get(), 0, 0), Blue);
    // Both contexts were given back.
    HDC dc = reinterpret_cast<HDC>(src->Invoke(src.get(), L"GetDC", 0, 0));
    EXPECT_NE(dc, nullptr);
    src->Invoke(src.get(), L"DeleteDC", reinterpret_cast<intptr_t>(dc), 0);
}

// A copy that had both device contexts succeeds whatever GDI made of its rectangles.
TEST(DefaultLayerDraw, ACopyWithBothContextsSucceeds) {
    LayerPtr src = NewLayer(2, 2, BlendCopy);
    LayerPtr dst = NewLayer(2, 2, BlendCopy);
    Fill(src.get(), Red);
    Fill(dst.get(), Blue);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 0, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 2, 0, 0, 0, 0), 1);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, -2, 2, 0, 0, 1, 1), 1);
    EXPECT_EQ(Draw(src.get(), dst.get(), 5, 5, 2, 2, 0, 0, 1, 1), 1);
}

// Off the destination an unknown mode still draws nothing and gives 0; copy and alpha give 1.
TEST(DefaultLayerDraw, WhollyOffTheLayerOnlyKnownModesSucceed) {
    LayerPtr src = NewLayer(2, 2, 7);
    LayerPtr dst = NewLayer(2, 2, BlendCopy);
    Fill(src.get(), Red);
    Fill(dst.get(), Blue);
    EXPECT_EQ(Draw(src.get(), dst.get(), 10, 10, 2, 2, 0, 0, 1, 1), 0);
    // This call keeps the size where the one above scales. It ends at -4 + 2 = -2, wholly left of
    // the layer.
    EXPECT_EQ(Draw(src.get(), dst.get(), -4, 0, 2, 2, 0, 0, 2, 2), 0);
    for (int mode : {BlendCopy, BlendAlpha}) {
        // Only the mode changes here, with the same layers and rectangle as the first failing
        // call, so the result depends on the mode alone.
        src->SetBlendMode(src.get(), mode);
        EXPECT_EQ(Draw(src.get(), dst.get(), 10, 10, 2, 2, 0, 0, 1, 1), 1) << mode;
    }
    EXPECT_EQ(At(dst.get(), 0, 0), Blue);
}

TEST(DefaultLayerDraw, ALayerWithAContextOpenIsNotDrawnOnto) {
    LayerPtr src = NewLayer(2, 2, BlendCopy);
    LayerPtr dst = NewLayer(2, 2, BlendCopy);
    Fill(src.get(), Red);
    Fill(dst.get(), Blue);
    HDC dc = reinterpret_cast<HDC>(dst->Invoke(dst.get(), L"GetDC", 0, 0));
    ASSERT_NE(dc, nullptr);
    for (int mode : {BlendCopy, BlendAlpha}) {
        src->SetBlendMode(src.get(), mode);
        EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 2, 0, 0, 2, 2), 0) << mode;
        // Tried at the same size and scaled, because an open context must stop both.
        EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 2, 0, 0, 1, 1), 0) << mode;
    }
    EXPECT_EQ(At(dst.get(), 0, 0), Blue);
    // Once the context is given back the same draw succeeds, which shows that the open context was
    // the reason for the refusal.
    dst->Invoke(dst.get(), L"DeleteDC", reinterpret_cast<intptr_t>(dc), 0);
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 2, 2, 0, 0, 1, 1), 1);
    EXPECT_EQ(At(dst.get(), 0, 0), Red);
}

class DefaultLayerSelfDraw : public ::testing::TestWithParam<int> {};

TEST_P(DefaultLayerSelfDraw, FailsAndChangesNothing) {
    LayerPtr layer = NewLayer(4, 4, GetParam());
    LayerPtr mask = NewLayer(4, 4, BlendCopy);
    // A mask of the right size is set so that mask mode cannot fail for want of one; source and
    // destination being the same layer is then the only cause left.
    layer->SetMaskLayer(layer.get(), mask.get());
    FillNamed(layer.get());
    EXPECT_EQ(Draw(layer.get(), layer.get(), 1, 0, 4, 4, 0, 0, 4, 4), 0);
    EXPECT_EQ(Table(layer.get(), SourcePixel, Background), "abcd/efgh/ijkl/mnop");
    // The layer still hands out a working context.
    HDC dc = reinterpret_cast<HDC>(layer->Invoke(layer.get(), L"GetDC", 0, 0));
    ASSERT_NE(dc, nullptr);
    const uint32_t b = SourcePixel('b');
    // GetPixel returns red in the lowest byte, while the rows hold blue there, so the colour is
    // rebuilt with RGB. The alpha byte is not part of it.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB((b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF));
    layer->Invoke(layer.get(), L"DeleteDC", reinterpret_cast<intptr_t>(dc), 0);
    LayerPtr other = NewLayer(4, 4, BlendCopy);
    // The parameter may have been mask or alpha mode; copy mode makes the last check an exact
    // comparison. It shows that the refused draw left the layer usable as a source.
    layer->SetBlendMode(layer.get(), BlendCopy);
    EXPECT_EQ(Draw(layer.get(), other.get(), 0, 0, 4, 4, 0, 0, 4, 4), 1);
    EXPECT_EQ(At(other.get(), 1, 0), SourcePixel('b'));
}

INSTANTIATE_TEST_SUITE_P(Modes, DefaultLayerSelfDraw,
                         ::testing::Values(BlendCopy, BlendMask, BlendAlpha));

// Rule-mask mode. Source blue 200, green 100, red 0; destination red 50, green 200, alpha
// byte 0x7F, which the blend keeps.
constexpr uint32_t MaskSource = 0x000064C8u;
constexpr uint32_t MaskDestination = 0x7F32C800u;

// The expected pixels stand in the same order as the levels in the test below.
struct MaskCase {
    int alpha;
    uint32_t expected[8];
};

class DefaultLayerMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(DefaultLayerMask, BlendsByTheMaskLevelAgainstTheThreshold) {
    const MaskCase c = GetParam();
    // The levels sit on both sides of each limit for alpha 128, whose threshold is 80: 48 is the
    // last with full source, 49 and 79 are the ends of the mixed range, 80 is the first with
    // weight 0, and 129 is the first above alpha.
    const uint8_t levels[8] = {0, 48, 49, 79, 80, 128, 129, 255};
    LayerPtr src = NewLayer(8, 1, BlendMask);
    LayerPtr mask = NewLayer(8, 1, BlendCopy);
    LayerPtr dst = NewLayer(8, 1, BlendCopy);
    Fill(src.get(), MaskSource);
    Fill(dst.get(), MaskDestination);
    // The level is the lowest byte; the other bytes are filled to show that they do not count.
    for (int x = 0; x < 8; ++x)
        Rows(mask.get())[0][x] = 0xFF000000u | (0x5Au << 8) | levels[x];
    src->SetMaskLayer(src.get(), mask.get());
    src->SetAlpha(src.get(), static_cast<uint8_t>(c.alpha));
    // The source rectangle is not used by the blend.
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 8, 1, 5, 5, 1, 1), 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(dst.get(), x, 0), c.expected[x]) << "level " << int(levels[x]);
}

constexpr uint32_t S = 0x7F0064C8u; // the source's colour with the destination's alpha byte
constexpr uint32_t D = MaskDestination;
// At alpha 128, level 49 has weight 248: red 50 * 7 / 255 = 1, green (24800 + 1400) / 255 = 102,
// blue 49600 / 255 = 194, which is 0x0166C2. Level 79 has weight 8 and stays near the destination.
// Alpha 255 raises the threshold to 287, past 255 + 32 - 1, so even level 255 is full source;
// alpha 1 lowers it to 0, so not even level 0 is blended.
INSTANTIATE_TEST_SUITE_P(Thresholds, DefaultLayerMask,
                         ::testing::Values(MaskCase{128,
                                                    {S, S, 0x7F0166C2u, 0x7F30C406u, D, D, D, D}},
                                           MaskCase{255, {S, S, S, S, S, S, S, S}},
                                           MaskCase{1, {D, D, D, D, D, D, D, D}}));

constexpr uint32_t MaskBackground = 0x7F000000u;
// The blend keeps the destination's alpha byte, so a source letter is expected with 0x7F in place
// of its own 0xA0.
uint32_t MaskedSourcePixel(char name) {
    return (SourcePixel(name) & 0x00FFFFFFu) | 0x7F000000u;
}

class DefaultLayerMaskPlacement : public ::testing::TestWithParam<BlitCase> {};

TEST_P(DefaultLayerMaskPlacement, TakesSourcePixelsRelativeToTheDestinationRectangle) {
    const BlitCase c = GetParam();
    LayerPtr src = NewLayer(3, 3, BlendMask);
    LayerPtr mask = NewLayer(3, 3, BlendCopy);
    LayerPtr dst = NewLayer(4, 3, BlendCopy);
    FillNamed(src.get());
    // Level 0 with the alpha a new layer starts with takes the source whole, so the pictures show
    // placement only.
    Fill(mask.get(), 0);
    Fill(dst.get(), MaskBackground);
    src->SetMaskLayer(src.get(), mask.get());
    EXPECT_EQ(Draw(src.get(), dst.get(), c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh), 1);
    EXPECT_EQ(Table(dst.get(), MaskedSourcePixel, MaskBackground), c.expected);
}

// Mask mode never stretches: source pixel (0, 0) belongs to the rectangle's corner, and a smaller
// rectangle just cuts. A 9 x 9 rectangle at (2, 1) therefore shows only the 2 x 2 pixels that fit
// on the layer. From (-1, -1) the first pixel seen is 'e'. A negative width draws nothing but
// still gives 1, unlike alpha mode.
INSTANTIATE_TEST_SUITE_P(
    Tables, DefaultLayerMaskPlacement,
    ::testing::Values(BlitCase{"whole", 0, 0, 3, 3, 0, 0, 3, 3, "abc./def./ghi."},
                      BlitCase{"starts off the layer", -1, -1, 3, 3, 0, 0, 3, 3, "ef../hi../...."},
                      BlitCase{"cut by the rectangle", 1, 0, 2, 2, 0, 0, 3, 3, ".ab./.de./...."},
                      BlitCase{"larger than the source", 2, 1, 9, 9, 0, 0, 3, 3, "..../..ab/..de"},
                      BlitCase{"empty rectangle", 0, 0, -3, 3, 0, 0, 3, 3, "..../..../...."}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return std::to_string(info.index); });

TEST(DefaultLayerMask, WithoutAFittingMaskNothingIsBlended) {
    LayerPtr src = NewLayer(4, 4, BlendMask);
    LayerPtr dst = NewLayer(4, 4, BlendCopy);
    LayerPtr small = NewLayer(4, 3, BlendCopy);
    Fill(src.get(), MaskSource);
    Fill(dst.get(), MaskDestination);
    Fill(small.get(), 0);
    // No mask has been set yet. The second try has one that is a row shorter than the source, and
    // it is refused as a whole instead of being blended for the rows it has.
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 4, 4, 0, 0, 4, 4), 0);
    src->SetMaskLayer(src.get(), small.get());
    EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 4, 4, 0, 0, 4, 4), 0);
    EXPECT_EQ(At(dst.get(), 2, 2), MaskDestination);
}

// A mask whose rows are 16-bit pixels (a texture layer's on a 16-bit format) is not read as
// 32-bit rows; the 32-bit formats are.
TEST(DefaultLayerMask, AMaskWhoseRowsAreNot32BitIsNotBlended) {
    for (int32_t format : {26 /* A4R4G4B4 */, 23 /* R5G6B5 */, 24 /* X1R5G5B5 */, 21, 22}) {
        const bool blends = format == 21 || format == 22;
        LayerPtr src = NewLayer(4, 2, BlendMask);
        LayerPtr dst = NewLayer(4, 2, BlendCopy);
        ScriptedLayer mask(4, 2);
        // Only the reported format differs between rounds; sizes and pixels are the same, so it
        // alone decides the outcome.
        mask.rowFormat = format;
        Fill(src.get(), MaskSource);
        Fill(dst.get(), MaskDestination);
        src->SetMaskLayer(src.get(), mask.Record());
        EXPECT_EQ(Draw(src.get(), dst.get(), 0, 0, 4, 2, 0, 0, 4, 2), blends ? 1 : 0) << format;
        EXPECT_EQ(At(dst.get(), 3, 1), blends ? S : D) << format;
        // The mask is declared last and so destroyed first; taking it out here keeps src from
        // holding a pointer to it when src is released.
        src->SetMaskLayer(src.get(), nullptr);
    }
}

} // namespace
