// The overlay drawn into a texture layer of the Direct3D frame buffer, read back through
// "Lock" and "GetLineBuffer": background and where the text lands, as on a built-in layer.
#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int Width = 400;
constexpr int Height = 300;
constexpr uint32_t Background = 0xFF305070;

class OverlayDirect3D : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, InitializeDesplay(host.Window(), 3));
        SetFrameSize(1280, 720);
        ASSERT_EQ(1, CreateFrameBuffer());
        ASSERT_STREQ(L"Pellumar", GetLayerModule());
        layer = TheEngineState.layerManager.CreateLayer(nullptr, 0, 0, Width, Height);
        ASSERT_NE(nullptr, layer);
        LayerInvoke(layer, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceTexture);
        // The texture fills itself.
        ASSERT_EQ(1, FillRectLayer(layer, nullptr, Background));
    }
    void TearDown() override {
        TheEngineState.layerManager.DestroyLayer(layer);
        TerminateDesplay();
        SetLayerModule(L"");
    }

    // Rows of the layer's logical size that hold anything but the background.
    std::vector<bool> InkRows() {
        std::vector<bool> rows(Height, false);
        int32_t pitch = 0, format = 0;
        if (!LayerInvoke(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
                         reinterpret_cast<intptr_t>(&format))) {
            ADD_FAILURE() << "no lock";
            return rows;
        }
        const auto lines =
            reinterpret_cast<uint32_t* const*>(LayerInvoke(layer, LAYER_COMMAND_GET_LINE_BUFFER));
        EXPECT_NE(nullptr, lines);
        for (int y = 0; lines && y < Height; ++y)
            for (int x = 0; x < Width && !rows[y]; ++x)
                rows[y] = lines[y][x] != Background;
        LayerInvoke(layer, LAYER_COMMAND_UNLOCK);
        return rows;
    }
    static bool AnyIn(const std::vector<bool>& rows, int from, int to) {
        for (int y = from; y < to; ++y)
            if (rows[y])
                return true;
        return false;
    }

    Watchdog watchdog{60000, "overlay under Direct3D"};
    TestHostWindow host{1280, 720};
    EngineState state;
    LayerRecord* layer = nullptr;
};

TEST_F(OverlayDirect3D, AloneTheMasterSwitchLeavesTheBackground) {
    state.debugFlags[0] = true;
    SetDebugInfoLocation(12, 34);
    EXPECT_TRUE(state.DrawDebugInfo(layer));
    SetDebugInfoLocation(0, 0);
    EXPECT_FALSE(AnyIn(InkRows(), 0, Height));
    EXPECT_EQ(12, LayerGetPosX(layer));
    EXPECT_EQ(34, LayerGetPosY(layer));
}

TEST_F(OverlayDirect3D, TheBlocksStandWhereTheyDoOnABuiltInLayer) {
    state.debugFlags[0] = true;
    state.debugFlags[1] = true;
    state.debugFlags[3] = true;
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    const std::vector<bool> rows = InkRows();
    EXPECT_FALSE(AnyIn(rows, 0, 10));
    EXPECT_TRUE(AnyIn(rows, 10, 28));
    EXPECT_FALSE(AnyIn(rows, 32, 46));
    EXPECT_TRUE(AnyIn(rows, 46, 64));
    EXPECT_TRUE(AnyIn(rows, 46 + 6 * 18, 46 + 7 * 18));
    EXPECT_FALSE(AnyIn(rows, 46 + 7 * 18 + 4, Height));
}

} // namespace
