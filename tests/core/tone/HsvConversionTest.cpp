// The colour conversions behind tone correction, value for value.
#include "tone/HsvConversion.h"

#include <float.h>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

uint32_t Rgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

uint32_t RoundTrip(uint32_t p) {
    const HsvColor hsv = RgbToHsv(p);
    return HsvToRgb(hsv.h, hsv.s, hsv.v);
}

struct HsvCase {
    uint32_t pixel;
    float h, s, v;
};

class RgbToHsvTest : public ::testing::TestWithParam<HsvCase> {};

TEST_P(RgbToHsvTest, GivesTheStoredFloats) {
    const HsvCase c = GetParam();
    const HsvColor hsv = RgbToHsv(c.pixel);
    EXPECT_FLOAT_EQ(c.h, hsv.h);
    EXPECT_FLOAT_EQ(c.s, hsv.s);
    EXPECT_FLOAT_EQ(c.v, hsv.v);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, RgbToHsvTest,
    ::testing::Values(HsvCase{Rgb(0, 0, 0), 0.0f, 0.0f, 0.0f},
                      HsvCase{Rgb(255, 255, 255), 0.0f, 0.0f, 1.0f},
                      HsvCase{Rgb(255, 0, 0), 0.0f, 1.0f, 1.0f},
                      HsvCase{Rgb(0, 255, 0), 120.0f, 1.0f, 1.0f},
                      HsvCase{Rgb(0, 0, 255), 240.0f, 1.0f, 1.0f},
                      // Hues are not brought into a range: red above blue gives a negative one.
                      HsvCase{Rgb(255, 0, 128), -30.117647f, 1.0f, 1.0f},
                      // Red and blue both largest: the blue case wins.
                      HsvCase{Rgb(200, 0, 200), 300.0f, 1.0f, 200.0f / 255.0f},
                      HsvCase{Rgb(18, 52, 86), 210.0f, 68.0f / 86.0f, 86.0f / 255.0f},
                      // The alpha byte does not count.
                      HsvCase{0x12FF0000u, 0.0f, 1.0f, 1.0f}));

struct RgbCase {
    float h, s, v;
    uint32_t pixel;
};

class HsvToRgbTest : public ::testing::TestWithParam<RgbCase> {};

TEST_P(HsvToRgbTest, GivesTheTruncatedChannels) {
    const RgbCase c = GetParam();
    EXPECT_EQ(c.pixel, HsvToRgb(c.h, c.s, c.v)) << c.h << " " << c.s << " " << c.v;
}

const float Infinity = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Colours, HsvToRgbTest,
    ::testing::Values(
        RgbCase{0.0f, 1.0f, 1.0f, Rgb(255, 0, 0)}, RgbCase{720.0f, 1.0f, 1.0f, Rgb(255, 0, 0)},
        RgbCase{120.0f, 1.0f, 1.0f, Rgb(0, 255, 0)}, RgbCase{-120.0f, 1.0f, 1.0f, Rgb(0, 0, 255)},
        // Just below 0 becomes 360 as a float: red, not black.
        RgbCase{-0.00001f, 1.0f, 1.0f, Rgb(255, 0, 0)}, RgbCase{360.0f, 1.0f, 1.0f, Rgb(255, 0, 0)},
        // Huge hues reduce in one step.
        RgbCase{1.0e30f, 0.0f, 0.5f, Rgb(127, 127, 127)},
        RgbCase{-3.6e9f, 1.0f, 1.0f, Rgb(255, 0, 0)},
        // A hue without a value is black, unless there is no saturation.
        RgbCase{Infinity, 1.0f, 1.0f, Rgb(0, 0, 0)}, RgbCase{NaN, 1.0f, 1.0f, Rgb(0, 0, 0)},
        RgbCase{NaN, 0.0f, 1.0f, Rgb(255, 255, 255)},
        // Saturation and value are clamped, also far out and infinite.
        RgbCase{0.0f, 2.0f, 1.0f, Rgb(255, 0, 0)}, RgbCase{0.0f, -1.0f, 1.0f, Rgb(255, 255, 255)},
        RgbCase{0.0f, 1.0f, 1.0e20f, Rgb(255, 0, 0)}, RgbCase{0.0f, 1.0f, -Infinity, Rgb(0, 0, 0)},
        RgbCase{0.0f, 1.0f, Infinity, Rgb(255, 0, 0)}, RgbCase{0.0f, 0.0f, NaN, Rgb(0, 0, 0)},
        // A channel that comes out as no number is 0.
        RgbCase{60.0f, NaN, 1.0f, Rgb(0, 255, 0)}));

class RoundTripTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RoundTripTest, KeepsTheColour) {
    EXPECT_EQ(GetParam(), RoundTrip(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Exact, RoundTripTest,
                         ::testing::Values(Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255),
                                           Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(1, 1, 1),
                                           Rgb(128, 128, 128), Rgb(254, 254, 254)));

TEST(RoundTrip, DropsAStepWhereTheTruncationsSaySo) {
    EXPECT_EQ(Rgb(17, 51, 86), RoundTrip(Rgb(18, 52, 86)));
    EXPECT_EQ(Rgb(255, 0, 127), RoundTrip(Rgb(255, 0, 128)));
}

TEST(RoundTrip, EveryGreyStaysForEveryLevel) {
    for (int level = 0; level < 256; ++level)
        ASSERT_EQ(Rgb(level, level, level), RoundTrip(Rgb(level, level, level))) << level;
}

// Direct3D lowers the x87 precision of the thread that makes its device to single: the
// colours must not change with it.
TEST(RoundTrip, HoldsUnderSinglePrecisionOfTheX87Unit) {
    std::vector<uint32_t> expected;
    for (int c = 0; c < 4096; ++c)
        expected.push_back(RoundTrip(Rgb((c * 37) & 0xFF, (c * 11) & 0xFF, (c * 5 + 3) & 0xFF)));
    unsigned int previous = 0;
    _controlfp_s(&previous, 0, 0);
    unsigned int ignored = 0;
    _controlfp_s(&ignored, _PC_24, _MCW_PC);
    std::vector<uint32_t> single;
    for (int c = 0; c < 4096; ++c)
        single.push_back(RoundTrip(Rgb((c * 37) & 0xFF, (c * 11) & 0xFF, (c * 5 + 3) & 0xFF)));
    const uint32_t odd = RoundTrip(Rgb(18, 52, 86));
    _controlfp_s(&ignored, previous, _MCW_PC);
    EXPECT_EQ(expected, single);
    EXPECT_EQ(Rgb(17, 51, 86), odd);
}

} // namespace
