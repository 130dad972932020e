// Cutting a blit to the part that lies inside both layers.
#include "layer/DefaultLayerBlend.h"

#include <gtest/gtest.h>

#include <vector>

// Checks the cutting of blit rectangles and the rule-mask blend on plain values and pixel rows,
// with no layer involved. The clip cases form a table, and one test compares both rectangles after
// ClipBlit has changed them in place. The blend tests fill pixel vectors, keep a copy of the
// destination, run RuleMaskBlend and compare each pixel with a formula worked out in the test. The
// kernel suite repeats this for each vector kernel and then returns to the automatic choice.
bool operator==(const BlitRect& a, const BlitRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
// Stands outside the unnamed namespace, like the comparison above, so that argument-dependent
// lookup finds it from gtest's templates. A failure then prints the four numbers.
std::ostream& operator<<(std::ostream& out, const BlitRect& r) {
    return out << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
}

namespace {

struct ClipCase {
    // Labels are for failure output only. They hold spaces and commas, which gtest does not accept
    // in test names, so the suite names its cases by index.
    const char* label;
    BlitRect to, from;
    bool visible;
    BlitRect clippedTo, clippedFrom;
};
std::ostream& operator<<(std::ostream& out, const ClipCase& c) {
    return out << c.label;
}

class ClipBlitCases : public ::testing::TestWithParam<ClipCase> {};

// Destination 100 x 50, source 40 x 20.
TEST_P(ClipBlitCases, KeepsTheScaleAndThePartInsideBoth) {
    const ClipCase c = GetParam();
    // ClipBlit works in place on both arguments, so it gets copies.
    BlitRect to = c.to, from = c.from;
    EXPECT_EQ(ClipBlit(to, from, 100, 50, 40, 20), c.visible);
    // When nothing is visible the rectangles are not compared, which is why such cases leave the
    // expected ones empty.
    if (c.visible) {
        EXPECT_EQ(to, c.clippedTo);
        EXPECT_EQ(from, c.clippedFrom);
    }
}

// A cut on one side is carried to the other by the scale. In the doubled case 20 destination
// columns are lost, which is 10 source columns, leaving 60 and 30. In the huge case the visible
// 100 columns start at 2000000000 / 2100000000 of 40 source columns, about 38.1, and cover far
// less than one, so the source becomes column 38 with width 1. The far outside case has a right
// edge of 4000000000, more than a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipBlitCases,
    ::testing::Values(
        ClipCase{
            "inside", {10, 10, 40, 20}, {0, 0, 40, 20}, true, {10, 10, 40, 20}, {0, 0, 40, 20}},
        ClipCase{"left and top off",
                 {-10, -5, 40, 20},
                 {0, 0, 40, 20},
                 true,
                 {0, 0, 30, 15},
                 {10, 5, 30, 15}},
        ClipCase{"right and bottom off",
                 {80, 40, 40, 20},
                 {0, 0, 40, 20},
                 true,
                 {80, 40, 20, 10},
                 {0, 0, 20, 10}},
        ClipCase{"source past its edge",
                 {0, 0, 40, 20},
                 {30, 10, 40, 20},
                 true,
                 {0, 0, 10, 10},
                 {30, 10, 10, 10}},
        ClipCase{"source before its edge",
                 {0, 0, 40, 20},
                 {-10, -10, 40, 20},
                 true,
                 {10, 10, 30, 10},
                 {0, 0, 30, 10}},
        ClipCase{"doubled, cut on the left",
                 {-20, 0, 80, 40},
                 {0, 0, 40, 20},
                 true,
                 {0, 0, 60, 40},
                 {10, 0, 30, 20}},
        ClipCase{"halved, source cut",
                 {0, 0, 20, 10},
                 {20, 0, 40, 20},
                 true,
                 {0, 0, 10, 10},
                 {20, 0, 20, 20}},
        ClipCase{"far outside", {2000000000, 0, 2000000000, 20}, {0, 0, 40, 20}, false, {}, {}},
        ClipCase{"huge rectangle",
                 {-2000000000, -2000000000, 2100000000, 2100000000},
                 {0, 0, 40, 20},
                 true,
                 {0, 0, 100, 50},
                 {38, 19, 1, 1}},
        ClipCase{"empty", {0, 0, 0, 20}, {0, 0, 40, 20}, false, {}, {}},
        ClipCase{"negative", {0, 0, 40, 20}, {0, 0, -40, 20}, false, {}, {}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::to_string(info.index); });

// Every edge weight against every pair of channel values: (source x w + destination x
// (255 - w)) / 255 with the remainder dropped, per channel, the destination's alpha kept.
TEST(RuleMaskBlend, EdgeWeightsMatchTheIntegerFormulaForEveryChannelValue) {
    // At alpha 128 the threshold is 80: levels 49 to 79 carry the weights 248 down to 8.
    constexpr int Width = 256, Height = 31;
    // One row for each weight and one column for each of the 256 source values.
    std::vector<uint32_t> source(Width * Height), mask(Width * Height), destination(Width * Height);
    std::vector<uint32_t*> sourceRows, maskRows, destinationRows;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // 7 shares no factor with 256, so each row runs through all 256 destination values
            // once, and y shifts which source value each one meets.
            const uint32_t s = static_cast<uint32_t>(x),
                           d = static_cast<uint32_t>(255 - (x * 7 + y) % 256);
            // The alpha byte differs from the destination's 0x80, so a blend that copied alpha
            // would be noticed.
            source[y * Width + x] = 0x12000000u | s << 16 | d << 8 | (s ^ 0x5A);
            destination[y * Width + x] = 0x80000000u | d << 16 | s << 8 | (d ^ 0xA5);
            mask[y * Width + x] = static_cast<uint32_t>(49 + y);
        }
        // These pointers stay valid because the vectors do not grow after this.
        sourceRows.push_back(&source[y * Width]);
        maskRows.push_back(&mask[y * Width]);
        destinationRows.push_back(&destination[y * Width]);
    }
    // The blend overwrites the destination, and the formula needs the old pixels.
    const std::vector<uint32_t> before = destination;
    const RuleMaskSurfaces surfaces = {sourceRows.data(),      Width, Height,
                                       maskRows.data(),        Width, Height,
                                       destinationRows.data(), Width, Height};
    ASSERT_TRUE(RuleMaskBlend(surfaces, 128, 0, 0, Width, Height));
    for (int y = 0; y < Height; ++y) {
        // Row 0 has level 49 and weight (80 - 49) * 8 = 248; row 30 has level 79 and weight 8.
        const uint32_t w = static_cast<uint32_t>(80 - (49 + y)) * 8;
        for (int x = 0; x < Width; ++x) {
            const uint32_t s = source[y * Width + x], d = before[y * Width + x];
            uint32_t expected = d & 0xFF000000u;
            // For example source 200 over destination 50 at weight 248 gives (49600 + 350) / 255 =
            // 195.
            for (int shift = 0; shift < 24; shift += 8)
                expected |= ((((s >> shift) & 0xFF) * w + ((d >> shift) & 0xFF) * (255 - w)) / 255)
                            << shift;
            ASSERT_EQ(destination[y * Width + x], expected) << "x " << x << " weight " << w;
        }
    }
}

// Every alpha against every mask level, in both kernels, on a row whose length and start leave
// pixels outside whole groups of four: the threshold rule computed here on its own.
class RuleMaskKernels : public ::testing::TestWithParam<VectorKernel> {
protected:
    void SetUp() override {
        // Skipping here also skips the test body, but TearDown still runs.
        if (!SelectRuleMaskKernel(GetParam()))
            GTEST_SKIP() << "the processor lacks this kernel";
    }
    // The chosen kernel outlives the test, so it is put back for the tests that follow.
    void TearDown() override { SelectRuleMaskKernel(VectorKernel::Automatic); }
};

TEST_P(RuleMaskKernels, FollowTheThresholdRuleAtEveryAlphaAndLevel) {
    constexpr int Width = 263, Height = 1;
    std::vector<uint32_t> source(Width), mask(Width), destination(Width);
    for (int x = 0; x < Width; ++x) {
        source[x] = 0x11000000u | (static_cast<uint32_t>(x * 40503u) & 0xFFFFFFu);
        // The level is the low byte alone; the set upper bytes would upset a kernel that compared
        // the whole pixel. Starting at 3 moves the levels against the groups of pixels, and 263
        // columns still cover all 256 levels.
        mask[x] = 0xFFFFFF00u | static_cast<uint32_t>((x + 3) % 256);
    }
    uint32_t* sourceRow = source.data();
    uint32_t* maskRow = mask.data();
    uint32_t* destinationRow = destination.data();
    const RuleMaskSurfaces surfaces = {&sourceRow, Width,           Height, &maskRow, Width,
                                       Height,     &destinationRow, Width,  Height};
    for (uint32_t a = 0; a < 256; ++a) {
        // Refilled for each alpha, since the round before blended into it.
        for (int x = 0; x < Width; ++x)
            destination[x] = static_cast<uint32_t>(x * 2654435761u);
        const std::vector<uint32_t> before = destination;
        // 263 pixels: seven are left after the groups of eight, three after those of four.
        ASSERT_TRUE(RuleMaskBlend(surfaces, static_cast<uint8_t>(a), 0, 0, Width, Height));
        // Alpha 128 gives 160 * 128 / 255 = 80. Alpha 255 gives 287, which puts every level at
        // full source, and alpha 1 gives 0, which blends nothing.
        const int32_t t = static_cast<int32_t>((a + 32) * a / 255);
        for (int x = 0; x < Width; ++x) {
            const int32_t m = static_cast<int32_t>(mask[x] & 0xFF);
            uint32_t expected = before[x];
            // Levels above alpha are left alone. At alpha 128 with threshold 80, levels up to 48
            // take the source whole, 49 to 79 are mixed, and 80 to 128 get weight 0, which gives
            // the old colour back.
            if (m <= static_cast<int32_t>(a)) {
                const uint32_t w = m >= t        ? 0
                                   : m + 32 <= t ? 255
                                                 : static_cast<uint32_t>(t - m) * 8;
                expected = before[x] & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    expected |= ((((source[x] >> shift) & 0xFF) * w +
                                  ((before[x] >> shift) & 0xFF) * (255 - w)) /
                                 255)
                                << shift;
            }
            ASSERT_EQ(destination[x], expected) << "alpha " << a << " level " << m;
        }
    }
}

// All three are held to the same exact values, so the picture does not depend on the processor.
INSTANTIATE_TEST_SUITE_P(Kernels, RuleMaskKernels,
                         ::testing::Values(VectorKernel::Scalar, VectorKernel::Sse2,
                                           VectorKernel::Avx2));

} // namespace
