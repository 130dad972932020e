// The debug overlay drawn into layers: a built-in layer read back through "GetLineBuffer"
// (background and where text lands, not the glyphs' pixels), and a recording layer without a
// device context.
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "InkRows.h"
#include "RecordingLayerLog.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The 400 by 300 picture leaves room below the text, so the rows under the last block can be
// checked for staying empty. With the status line and the memory block, for example, the text ends
// at 46 + 7 * 18 = 172.
constexpr int Width = 400;
constexpr int Height = 300;
// Pixels are compared as whole 32-bit values, so a draw that changed nothing but the alpha byte
// would also count as ink.
constexpr uint32_t Background = 0xFF305070;

// Each test has its own engine state, whose flags start switched off. The layer is created at (0,
// 0) while the overlay's location is set to (12, 34), so a move by DrawDebugInfo shows in the
// layer's position.
class DebugOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        layer = state.layerManager.CreateLayer(L"", 0, 0, Width, Height);
        ASSERT_NE(nullptr, layer);
        FillRectLayer(layer, nullptr, Background);
        SetDebugInfoLocation(12, 34);
    }
    void TearDown() override {
        state.layerManager.DestroyLayer(layer);
        SetDebugInfoLocation(0, 0);
    }

    uint32_t Pixel(int x, int y) {
        // GDI may hold drawing calls back in a batch. Without the flush, reading the bitmap's
        // memory directly could miss text that has already been drawn.
        GdiFlush();
        return reinterpret_cast<uint32_t* const*>(LayerInvoke(layer, L"GetLineBuffer"))[y][x];
    }
    // The pixels are stored row by row, so the pixel at (x, y) has the index y * Width + x.
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> all;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                all.push_back(Pixel(x, y));
        return all;
    }
    std::vector<bool> Ink() {
        return InkRows([this](int x, int y) { return Pixel(x, y); }, Width, Height, Background);
    }

    EngineState state;
    LayerRecord* layer = nullptr;
};

TEST_F(DebugOverlay, SwitchedOffOrWithoutLayerNothingIsTouched) {
    EXPECT_FALSE(state.DrawDebugInfo(nullptr));
    state.debugFlags[1] = true;
    state.debugFlags[3] = true;
    const std::vector<uint32_t> before = Pixels();
    EXPECT_FALSE(state.DrawDebugInfo(layer));
    EXPECT_EQ(before, Pixels());
    // The position is still (0, 0) and not (12, 34), so a refused draw does not move the layer
    // either.
    EXPECT_EQ(0, LayerGetPosX(layer));
    EXPECT_EQ(0, LayerGetPosY(layer));
}

TEST_F(DebugOverlay, AloneTheMasterSwitchLeavesTheBackgroundAndMovesTheLayer) {
    ASSERT_EQ(Background, Pixel(0, 0));
    state.debugFlags[0] = true;
    state.debugFlags[2] = true;
    EXPECT_TRUE(state.DrawDebugInfo(layer));
    EXPECT_EQ(std::vector<uint32_t>(Width * Height, Background), Pixels());
    EXPECT_EQ(12, LayerGetPosX(layer));
    EXPECT_EQ(34, LayerGetPosY(layer));
}

TEST_F(DebugOverlay, TheStatusLineStandsAtTheTopAndTheNextBlockBelowIt) {
    state.debugFlags[0] = true;
    state.debugFlags[1] = true;
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    std::vector<bool> rows = Ink();
    // The line's 18 rows are 10 to 27. Rows 28 to 31 are not checked, which leaves four rows for
    // glyphs that hang below the line.
    EXPECT_FALSE(AnyIn(rows, 0, 10));
    EXPECT_TRUE(AnyIn(rows, 10, 28));
    EXPECT_FALSE(AnyIn(rows, 32, Height));

    // The fill removes the first draw's text, so the ink found next comes from the second draw
    // alone.
    FillRectLayer(layer, nullptr, Background);
    state.debugFlags[3] = true;
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    ExpectStatusLineAndMemoryBlock(Ink());
}

TEST_F(DebugOverlay, WithoutTheStatusLineTheFirstBlockStartsAtTheTop) {
    state.debugFlags[0] = true;
    state.debugFlags[5] = true;
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    const std::vector<bool> rows = Ink();
    EXPECT_FALSE(AnyIn(rows, 0, 10));
    EXPECT_TRUE(AnyIn(rows, 10, 28));
    // The block's four lines start at 10, 28, 46 and 64. The last one ends before row 82, and four
    // more rows are allowed for overhang.
    EXPECT_TRUE(AnyIn(rows, 64, 82));
    EXPECT_FALSE(AnyIn(rows, 86, Height));
}

// Lines drawn in an earlier frame are drawn alike from what was kept; a changed line anew.
TEST_F(DebugOverlay, EveryFrameShowsTheLinesAsTheyAreNow) {
    state.debugFlags[0] = true;
    state.debugFlags[5] = true;
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    const std::vector<uint32_t> first = Pixels();
    // Both draws have to start from the same background for the pictures to match pixel for pixel.
    FillRectLayer(layer, nullptr, Background);
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    EXPECT_EQ(first, Pixels());

    SetPluginPath(L"./plugins-elsewhere/");
    FillRectLayer(layer, nullptr, Background);
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    // The path is a global setting that outlives the fixture. The picture is already in the layer,
    // so the path can be put back before the pixels are read.
    SetPluginPath(L"./plugin/");
    const std::vector<uint32_t> changed = Pixels();
    // Only the plug-in path's line differs.
    for (int y = 0; y < Height; ++y) {
        bool same = true;
        for (int x = 0; x < Width; ++x)
            same = same && first[y * Width + x] == changed[y * Width + x];
        // The path is the second line, at y = 28, and fills rows 28 to 45. With four rows of
        // overhang, rows 28 to 49 may differ.
        if (y < 28 || y >= 46 + 4) {
            EXPECT_TRUE(same) << "row " << y;
        }
    }
    // Without this check the loop above would also pass if the new path had never been drawn.
    EXPECT_NE(first, changed);
}

// A line that reaches past the layer's bottom is cut there, not left out.
TEST_F(DebugOverlay, TheLastLineIsCutAtTheLayersEdge) {
    // At a height of 40, only 12 of the 18 rows of the line at y = 28 fit.
    LayerRecord* low = state.layerManager.CreateLayer(L"", 0, 0, 200, 40);
    ASSERT_NE(nullptr, low);
    FillRectLayer(low, nullptr, Background);
    state.debugFlags[0] = true;
    state.debugFlags[5] = true;
    ASSERT_TRUE(state.DrawDebugInfo(low));
    GdiFlush();
    const auto rows = reinterpret_cast<uint32_t* const*>(LayerInvoke(low, L"GetLineBuffer"));
    bool inked = false;
    // Rows 36 to 39 lie well below the first line, which ends at row 27, so ink here can only come
    // from the second.
    for (int y = 36; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            inked = inked || rows[y][x] != Background;
    EXPECT_TRUE(inked) << "the second line, at y = 28, is missing";
    // TearDown destroys the fixture's own layer only.
    state.layerManager.DestroyLayer(low);
}

TEST_F(DebugOverlay, ALayerWithoutDeviceContextIsStillMovedAndGetsNoDeleteDC) {
    // The log is shared by the tests, and the exact counts below need it to start empty.
    ClearRecordingLayerLog();
    LayerRecord* recording = state.layerManager.CreateLayer(L"RecordingLayer", 0, 0, 50, 50);
    ASSERT_NE(nullptr, recording);
    state.debugFlags[0] = true;
    state.debugFlags[1] = true;
    EXPECT_TRUE(state.DrawDebugInfo(recording));
    // The device context is asked for once. As none is handed out, there is none to give back, yet
    // the draw still reports success and moves the layer.
    EXPECT_EQ(1, CountRecordingLayerEvents(L"RecordingLayer:invoke:GetDC"));
    EXPECT_EQ(0, CountRecordingLayerEvents(L"RecordingLayer:invoke:DeleteDC"));
    EXPECT_EQ(12, LayerGetPosX(recording));
    EXPECT_EQ(34, LayerGetPosY(recording));
    state.layerManager.DestroyLayer(recording);
}

} // namespace
