// The overlay drawn into a texture layer of the Direct3D frame buffer, read back through
// "Lock" and "GetLineBuffer": background and where the text lands, as on a built-in layer.
#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "InkRows.h"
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

// The overlay is drawn by the fixture's own engine state, but the layer belongs to the manager of
// TheEngineState and has to be destroyed there.
class OverlayDirect3D : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the display and the frame size come first, then the frame buffer. The
        // module name is checked before the layer is created, so that a layer of another module
        // cannot pass for the texture layer.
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
        // The layer goes before the display it was created under is terminated.
        TheEngineState.layerManager.DestroyLayer(layer);
        TerminateDesplay();
        SetLayerModule(L"");
    }

    // Rows of the layer's logical size that hold anything but the background.
    std::vector<bool> Ink() {
        int32_t pitch = 0, format = 0;
        // The line buffer is read only between lock and unlock. A failed lock leaves early, so
        // there is no unlock without a lock.
        if (!LayerInvoke(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
                         reinterpret_cast<intptr_t>(&format))) {
            ADD_FAILURE() << "no lock";
            return {};
        }
        const auto lines =
            reinterpret_cast<uint32_t* const*>(LayerInvoke(layer, LAYER_COMMAND_GET_LINE_BUFFER));
        EXPECT_NE(nullptr, lines);
        std::vector<bool> rows;
        if (lines)
            rows = InkRows([&](int x, int y) { return lines[y][x]; }, Width, Height, Background);
        // This is reached even when the line buffer is null, because the check above does not end
        // the function. The rows are already copied by then.
        LayerInvoke(layer, LAYER_COMMAND_UNLOCK);
        return rows;
    }

    // Members are destroyed in reverse order, so the watchdog also covers the closing of the
    // window.
    Watchdog watchdog{60000, "overlay under Direct3D"};
    TestHostWindow host{1280, 720};
    EngineState state;
    LayerRecord* layer = nullptr;
};

TEST_F(OverlayDirect3D, AloneTheMasterSwitchLeavesTheBackground) {
    state.debugFlags[0] = true;
    SetDebugInfoLocation(12, 34);
    EXPECT_TRUE(state.DrawDebugInfo(layer));
    // The global location can be reset at once, since the layer keeps the position it was moved
    // to.
    SetDebugInfoLocation(0, 0);
    EXPECT_FALSE(AnyIn(Ink(), 0, Height));
    EXPECT_EQ(12, LayerGetPosX(layer));
    EXPECT_EQ(34, LayerGetPosY(layer));
}

TEST_F(OverlayDirect3D, TheBlocksStandWhereTheyDoOnABuiltInLayer) {
    state.debugFlags[0] = true;
    state.debugFlags[1] = true;
    state.debugFlags[3] = true;
    ASSERT_TRUE(state.DrawDebugInfo(layer));
    // This is the check the built-in layer's test uses, so both kinds of layer are held to the
    // same rows.
    ExpectStatusLineAndMemoryBlock(Ink());
}

} // namespace
