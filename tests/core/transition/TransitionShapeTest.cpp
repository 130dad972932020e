// The shapes of the stencil transitions per type, frame size and phase, without a device.
#include "transition/TransitionShape.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Found by argument lookup: RECT is a global type.
std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

struct ShapeCase {
    int type, width, height, phase;
    std::vector<RECT> rects;
};

std::vector<RECT> Shape(int type, int width, int height, int phase, int x = 0, int y = 0) {
    std::vector<RECT> rects;
    TransitionShapeRects(type, width, height, phase, x, y, rects);
    return rects;
}

class ShapeTable : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTable, GivesTheRectangles) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(c.rects, Shape(c.type, c.width, c.height, c.phase));
}

// A small frame keeps the tables short: 100 × 70 has 4 columns (k = 36 × phase / 256) and
// 2 rows (k = 66 × phase / 256).
INSTANTIATE_TEST_SUITE_P(
    Types, ShapeTable,
    ::testing::Values(
        ShapeCase{1, 100, 70, 0, {}},
        // k = 4: column 0 open 4, column 1 open 3, column 2 open 2, column 3 open 1.
        ShapeCase{
            1, 100, 70, 29, {{0, 0, 4, 70}, {32, 0, 35, 70}, {64, 0, 66, 70}, {96, 0, 97, 70}}},
        // k = 35: column 3 spans 96 to 128 but the frame ends at 100.
        ShapeCase{
            1, 100, 70, 249, {{0, 0, 32, 70}, {32, 0, 64, 70}, {64, 0, 96, 70}, {96, 0, 100, 70}}},
        ShapeCase{
            2, 100, 70, 29, {{96, 0, 100, 70}, {65, 0, 68, 70}, {34, 0, 36, 70}, {3, 0, 4, 70}}},
        // Column 3 from the right spans -28 to 4: cut at 0.
        ShapeCase{
            2, 100, 70, 256, {{68, 0, 100, 70}, {36, 0, 68, 70}, {4, 0, 36, 70}, {0, 0, 4, 70}}},
        // k = 33: row 0 open 33, row 1 open 32 but cut at 70.
        ShapeCase{3, 100, 70, 128, {{0, 0, 100, 33}, {0, 64, 100, 70}}},
        ShapeCase{4, 100, 70, 128, {{0, 37, 100, 70}, {0, 0, 100, 6}}},
        // b = 50 × 127 / 256 = 24.
        ShapeCase{5, 100, 70, 128, {{0, 0, 24, 70}, {76, 0, 100, 70}}},
        // b = 35 × 255 / 256 = 34.
        ShapeCase{6, 100, 70, 0, {{0, 0, 100, 34}, {0, 36, 100, 70}}},
        // b = 100 × 127 / 256 = 49, from (100 - 49) / 2 = 25.
        ShapeCase{7, 100, 70, 128, {{25, 0, 74, 70}}},
        // b = 70 × 191 / 256 = 52, from 9.
        ShapeCase{8, 100, 70, 64, {{0, 9, 100, 61}}},
        // Bands of width 0 are left out.
        ShapeCase{5, 100, 70, 255, {}}, ShapeCase{7, 100, 70, 256, {}},
        ShapeCase{0, 100, 70, 128, {}}, ShapeCase{9, 100, 70, 128, {}},
        ShapeCase{-1, 100, 70, 128, {}}, ShapeCase{1, 0, 0, 128, {}},
        ShapeCase{1, -5, 70, 128, {}}));

TEST(TransitionShape, ColumnsAtHalfTimeOnTheGameFrame) {
    // 41 columns, k = 36: columns 0 to 4 fully open, 5 open 31, 35 open 1, 36 on closed.
    const std::vector<RECT> rects = Shape(1, 1280, 720, 128);
    ASSERT_EQ(36u, rects.size());
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ((RECT{32 * i, 0, 32 * i + 32, 720}), rects[i]);
    EXPECT_EQ((RECT{160, 0, 191, 720}), rects[5]);
    EXPECT_EQ((RECT{1120, 0, 1121, 720}), rects[35]);
}

TEST(TransitionShape, CentreBandKeeps1275PixelsAtTheStart) {
    EXPECT_EQ((std::vector<RECT>{{2, 0, 1277, 720}}), Shape(7, 1280, 720, 0));
}

TEST(TransitionShape, OffsetMovesEveryRectangle) {
    EXPECT_EQ((std::vector<RECT>{{10, 25, 34, 95}, {86, 25, 110, 95}}),
              Shape(5, 100, 70, 128, 10, 25));
}

// The area a shape covers on one line across its strips: x for columns, y for rows.
bool Covers(const std::vector<RECT>& rects, int x, int y) {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

struct Frame {
    int width, height;
};

class StripsOpenOnce : public ::testing::TestWithParam<Frame> {};

// Every pixel of the frame opens once and stays open, all are open at the phase's end, and
// no rectangle is empty or reaches past the frame.
TEST_P(StripsOpenOnce, EveryPixelOpensOnceAndStaysOpen) {
    const int W = GetParam().width, H = GetParam().height;
    for (int type = 1; type <= 4; ++type) {
        const bool columns = type <= 2;
        const int length = columns ? W : H;
        std::vector<int> openedAt(length, -1);
        for (int phase = 0; phase <= 256; ++phase) {
            const std::vector<RECT> rects = Shape(type, W, H, phase);
            for (const RECT& r : rects) {
                ASSERT_LT(r.left, r.right);
                ASSERT_LT(r.top, r.bottom);
                ASSERT_GE(r.left, 0);
                ASSERT_GE(r.top, 0);
                ASSERT_LE(r.right, W);
                ASSERT_LE(r.bottom, H);
            }
            for (int i = 0; i < length; ++i) {
                const bool open = columns ? Covers(rects, i, H / 2) : Covers(rects, W / 2, i);
                if (open && openedAt[i] < 0)
                    openedAt[i] = phase;
                ASSERT_TRUE(open || openedAt[i] < 0)
                    << "type " << type << ": line " << i << " shut again at phase " << phase;
            }
        }
        for (int i = 0; i < length; ++i)
            ASSERT_GE(openedAt[i], 0) << "type " << type << ": line " << i << " never opened";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StripsOpenOnce,
                         ::testing::Values(Frame{1280, 720}, Frame{800, 600}, Frame{100, 70},
                                           Frame{33, 65}, Frame{1, 1}));

TEST(TransitionShape, LastRowOfTheGameFrameOpensWithItsRow) {
    // Row 11 spans 704 to 768: its 16 rows inside the frame open as it starts to open.
    int opened = -1;
    for (int phase = 0; phase <= 256 && opened < 0; ++phase)
        if (Covers(Shape(3, 1280, 720, phase), 0, 719))
            opened = phase;
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, 128);
}

} // namespace
