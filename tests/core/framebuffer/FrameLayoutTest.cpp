// The arithmetic that places the frame: enlarge modes, window placement, bands and the
// mapping of points between client and frame.
#include "framebuffer/FrameLayout.h"

#include <gtest/gtest.h>
#include <ostream>

// RECT is a plain Windows struct without comparison, and EXPECT_EQ needs one. The operator stands
// at global scope, where RECT itself is declared, so that argument-dependent lookup finds it from
// inside gtest's templates; in the unnamed namespace below it would not be found.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Lets a failed comparison print the four edges instead of a dump of the struct's bytes. It has to
// stay at global scope for the same reason as the comparison.
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// W and H are the client area, cw and ch the frame to be placed in it. The expected rectangle is
// signed, since a frame larger than the client starts at negative coordinates.
struct MappingCase {
    int enlarge;
    uint32_t W, H, cw, ch;
    RECT mapped;
};

class MappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(MappingTest, MapsTheClientOntoTheScreen) {
    const MappingCase& c = GetParam();
    // Four distinct values that no computed case expects: they show both that a known mode writes
    // every edge and that an unknown mode writes none.
    RECT mapped = {1, 2, 3, 4};
    MapFullScreen(c.enlarge, c.W, c.H, c.cw, c.ch, mapped);
    EXPECT_EQ(c.mapped, mapped);
}

// Mode 1 fits the frame inside: 1920 * 720 / 1280 = 1080 rows, so (1200 - 1080) / 2 = 60 is left
// above and below. Mode 2 covers the client: 1200 * 1280 / 720 = 2133 columns, and (1920 - 2133) /
// 2 gives -106 toward zero. The right edge mirrors the left, 1920 + 106 = 2026, so an odd
// remainder goes into the rectangle. Mode 0 centres without scaling and mode 3 fills the client.
INSTANTIATE_TEST_SUITE_P(
    EnlargeModes, MappingTest,
    ::testing::Values(
        MappingCase{1, 1920, 1200, 1280, 720, {0, 60, 1920, 1140}}, // taller screen: bars
        MappingCase{1, 1920, 1080, 1280, 720, {0, 0, 1920, 1080}},  // equal aspects
        MappingCase{1, 1280, 1024, 1280, 720, {0, 152, 1280, 872}},
        MappingCase{1, 2560, 1080, 1280, 720, {320, 0, 2240, 1080}}, // wider screen
        MappingCase{1, 1921, 1080, 1280, 720, {0, 0, 1921, 1080}},   // odd remainder: one wider
        MappingCase{2, 1920, 1200, 1280, 720, {-106, 0, 2026, 1200}},
        MappingCase{2, 2560, 1080, 1280, 720, {0, -180, 2560, 1260}},
        MappingCase{0, 1920, 1080, 1280, 720, {320, 180, 1600, 900}},
        MappingCase{0, 1024, 600, 1280, 720, {-128, -60, 1152, 660}}, // smaller screen
        MappingCase{3, 1920, 1200, 1280, 720, {0, 0, 1920, 1200}},
        MappingCase{3, 800, 600, 1280, 720, {0, 0, 800, 600}},
        MappingCase{4, 1920, 1080, 1280, 720, {1, 2, 3, 4}},    // unknown: unchanged
        MappingCase{1, 1920, 1080, 0, 720, {0, 0, 1920, 1080}}, // no aspect to keep
        MappingCase{2, 1920, 1080, 1280, 0, {0, 0, 1920, 1080}}));

TEST(WindowedPlacementTest, CentresTheOuterWindowOfTheClientSize) {
    RECT outer = {0, 0, 1280, 720};
    // The expected outer size comes from Windows itself, because caption and border sizes differ
    // between systems. The styles must match those that WindowedPlacement reckons with.
    AdjustWindowRectEx(&outer, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    const WindowPlacement p = WindowedPlacement(1280, 720, 1920, 1080);
    EXPECT_EQ(w, p.width);
    EXPECT_EQ(h, p.height);
    EXPECT_EQ((1920 - w) / 2, p.x);
    EXPECT_EQ((1080 - h) / 2, p.y);
    // Larger than the screen: negative, halved toward zero.
    const WindowPlacement big = WindowedPlacement(1280, 720, 1000, 600);
    // Integer division cuts toward zero: an outer width of 1287 would give -287 / 2 = -143, not
    // -144.
    EXPECT_EQ((1000 - w) / 2, big.x);
    EXPECT_LT(big.y, 0);
}

// sw and sh are the screen, fw and fh the frame. The bands are listed in the order they are
// returned: top, bottom, left, right, with those of no size left out. Here the last two RECT
// members hold width and height, not right and bottom, and the origin is the frame's top left
// corner.
struct BandsCase {
    int sw, sh, fw, fh;
    std::vector<RECT> bands;
};

class BandsTest : public ::testing::TestWithParam<BandsCase> {};

TEST_P(BandsTest, SurroundsTheFrameAndNeverCoversIt) {
    const BandsCase& c = GetParam();
    const Bands bands = BandsAroundFrame(c.sw, c.sh, c.fw, c.fh);
    // Must stop the test on a mismatch, since the loop indexes the expected bands by the returned
    // count.
    ASSERT_EQ(c.bands.size(), static_cast<size_t>(bands.count));
    for (int i = 0; i < bands.count; ++i)
        EXPECT_EQ(c.bands[i], bands.rects[i]) << "band " << i;
}

// For 1920 x 1080 the margins are (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180; the side
// bands run the full screen height and so share the corners with the top and bottom ones. For 1920
// x 600 the vertical margin is -60: no top or bottom band, and the side bands start at y = 60,
// where the screen begins.
INSTANTIATE_TEST_SUITE_P(
    Screens, BandsTest,
    ::testing::Values(BandsCase{1920,
                                1080,
                                1280,
                                720,
                                {{-320, -180, 1920, 180},
                                 {-320, 720, 1920, 180},
                                 {-320, -180, 320, 1080},
                                 {1280, -180, 320, 1080}}},
                      BandsCase{1280, 1080, 1280, 720, {{0, -180, 1280, 180}, {0, 720, 1280, 180}}},
                      BandsCase{1920, 720, 1280, 720, {{-320, 0, 320, 720}, {1280, 0, 320, 720}}},
                      BandsCase{1280, 720, 1280, 720, {}},
                      BandsCase{1024, 600, 1280, 720, {}}, // smaller screen
                      BandsCase{1281, 721, 1280, 720, {}}, // halves of 0
                      BandsCase{
                          1920, 600, 1280, 720, {{-320, 60, 320, 600}, {1280, 60, 320, 600}}}));

TEST(PointMappingTest, ClientAndFramePointsCorrespond) {
    const RECT mapped = {0, 60, 1920, 1140}, frame = {0, 0, 1280, 720};
    int x = 0, y = 0;
    // x is 960 * 1280 / 1920 = 640; y first loses the bar above the picture, (600 - 60) * 720 /
    // 1080 = 360.
    ASSERT_TRUE(ClientToFrame(mapped, frame, 960, 600, x, y));
    EXPECT_EQ(640, x);
    EXPECT_EQ(360, y);
    ASSERT_TRUE(FrameToClient(mapped, frame, 640, 360, x, y));
    EXPECT_EQ(960, x);
    EXPECT_EQ(600, y);
    ASSERT_TRUE(ClientToFrame(mapped, frame, 0, 0, x, y));
    EXPECT_EQ(0, x);
    // The point lies in the bar above the picture: (0 - 60) * 720 / 1080 = -40. Points outside are
    // mapped all the same and not clamped.
    EXPECT_EQ(-40, y);
    // A far point does not overflow into a wrong one.
    ASSERT_TRUE(ClientToFrame({0, 0, 2, 2}, frame, 3000000, 0, x, y));
    // 3000000 * 1280 / 2 fits an int, but the product before the division, 3840000000, does not,
    // so the arithmetic has to be wider than 32 signed bits.
    EXPECT_EQ(1920000000, x);
}

TEST(PointMappingTest, EmptyRectanglesMapNothing) {
    int x = 7, y = 7;
    // In both calls the rectangle mapped from is empty, so its size would be the divisor. One
    // empty direction is enough: here the width is 0 and the height 95.
    EXPECT_FALSE(ClientToFrame({5, 5, 5, 100}, {0, 0, 1280, 720}, 1, 1, x, y));
    EXPECT_FALSE(FrameToClient({0, 0, 1280, 720}, {0, 0, 0, 0}, 1, 1, x, y));
    // A refused mapping leaves the caller's outputs as they were.
    EXPECT_EQ(7, x);
    EXPECT_EQ(7, y);
}

} // namespace
