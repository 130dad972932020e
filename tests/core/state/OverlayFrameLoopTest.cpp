// The overlay's steps in the frame loop under the GDI frame buffer: set up once per run at
// the size set then, filled every frame, drawn onto the root layer at its place only when
// switched on, destroyed when the loop ends, and skipped without an overlay layer.
#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "RecordingLayerLog.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"
#include "state/GdiplusRuntime.h"

#include "ClientPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr uint32_t BackColour = 0xFF2040C0;
constexpr int Frames = 4;

class OverlayFrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        recording::Reset();
        ClearRecordingLayerLog();
        SetScripterModule(L"RecordingScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        SetDebugInfoLocation(100, 50);
        SetDebugInfoSize(120, 60);
        SetDebugInfoColor(0xFEFFFFFF, BackColour);
        SetMaxFPS(500);
        recording::Behaviour().stopAfterFrames = Frames;
    }
    void TearDown() override {
        for (int flag = 0; flag < EngineState::DebugFlagCount; ++flag)
            SetDebugInfoFlag(flag, 0);
        SetDebugInfoLocation(0, 0);
        SetDebugInfoSize(400, 200);
        SetDebugInfoColor(0xFEFFFFFF, 0x80808080);
        SetLayerModule(L"");
    }

    // Runs the script's frames to the end of the loop; the frame buffer stays until Finish.
    void RunLoop(int bufferingMode = 1, int width = 320, int height = 200) {
        ASSERT_EQ(1, InitializeDesplay(host.Window(), bufferingMode));
        SetWindowMode(0);
        SetEnlargeMode(1);
        SetFrameSize(width, height);
        int result = 0;
        host.Invoke([&] { result = InitializeScripter(0); });
        ASSERT_EQ(1, result);
        ASSERT_TRUE(host.WaitForDestroy());
        ASSERT_EQ(recording::Behaviour().stopAfterFrames,
                  static_cast<int>(recording::Calls("script", "UpdateFrame").size()));
    }
    void Finish() {
        host.Invoke([] { TerminateScripter(); });
        TerminateDesplay();
    }

    uint32_t RootPixel(int x, int y) {
        LayerRecord* root = TheDisplayState.rootLayer;
        const auto rows = reinterpret_cast<uint32_t* const*>(LayerInvoke(root, L"GetLineBuffer"));
        return rows ? rows[y][x] & 0xFFFFFFu : 0xDEADBEEFu;
    }

    Watchdog watchdog{60000, "overlay frame loop test"};
    TestHostWindow host;
};

TEST_F(OverlayFrameLoop, ShownTheOverlayCoversItsPlaceOnTheRootLayer) {
    SetDebugInfoFlag(0, 1);
    SetDebugInfoFlag(1, 1);
    RunLoop();
    EXPECT_EQ(BackColour & 0xFFFFFFu, RootPixel(100, 109));
    EXPECT_EQ(BackColour & 0xFFFFFFu, RootPixel(219, 50));
    EXPECT_NE(BackColour & 0xFFFFFFu, RootPixel(99, 80));
    EXPECT_NE(BackColour & 0xFFFFFFu, RootPixel(220, 80));
    EXPECT_NE(BackColour & 0xFFFFFFu, RootPixel(150, 110));
    // The overlay's text started GDI+; TerminateScripter ends it.
    const GdiplusCounts running = GetGdiplusCounts();
    EXPECT_GT(running.startups, running.shutdowns);
    Finish();
    EXPECT_EQ(running.shutdowns + 1, GetGdiplusCounts().shutdowns);
}

// A hidden overlay on the built-in layer draws no text: its background alone needs no GDI+.
// GDI+ is shut down in the first frame (the border layer's fill started it); the frames
// after it start it no more.
int startupsAfterTheFirstFrame = -1;

TEST_F(OverlayFrameLoop, HiddenOnTheBuiltInLayerTheOverlayStartsNoGdiplus) {
    startupsAfterTheFirstFrame = -1;
    recording::Behaviour().onUpdateFrame = [](int frame) {
        if (frame == 1) {
            ShutdownGdiplus();
            startupsAfterTheFirstFrame = GetGdiplusCounts().startups;
        }
    };
    RunLoop();
    ASSERT_NE(-1, startupsAfterTheFirstFrame);
    EXPECT_EQ(startupsAfterTheFirstFrame, GetGdiplusCounts().startups);
    Finish();
}

TEST_F(OverlayFrameLoop, SwitchedOffTheRootLayerShowsNoOverlay) {
    RunLoop();
    EXPECT_NE(BackColour & 0xFFFFFFu, RootPixel(150, 80));
    Finish();
}

TEST_F(OverlayFrameLoop, TheOverlayLayerLivesForOneRun) {
    const int32_t liveBefore = TheEngineState.layerManager.DefaultLive();
    const int32_t totalBefore = TheEngineState.layerManager.DefaultTotal();
    RunLoop();
    // Of the layers made for this run (root, border, overlay) only the overlay is gone.
    const int32_t made = TheEngineState.layerManager.DefaultTotal() - totalBefore;
    EXPECT_GE(made, 2);
    EXPECT_EQ(liveBefore + made - 1, TheEngineState.layerManager.DefaultLive());
    Finish();
}

// Each frame's overlay steps as a recording layer module receives them: filled every frame,
// drawn onto the root layer once per frame when shown, at the size read when the run began.
class OverlayStepsTest : public OverlayFrameLoop, public ::testing::WithParamInterface<bool> {};

TEST_P(OverlayStepsTest, EveryFrameFillsTheOverlayAndShownDrawsIt) {
    SetLayerModule(L"RecordingLayer");
    SetDebugInfoFlag(0, GetParam() ? 1 : 0);
    recording::Behaviour().onUpdateFrame = [](int frame) {
        AppendRecordingLayerLog(L"frame");
        if (frame == 2)
            SetDebugInfoSize(10, 10);
    };
    RunLoop();
    EXPECT_EQ(1, CountRecordingLayerEvents(L"RecordingLayer:create(0,0,120,60)"));
    EXPECT_EQ(1, CountRecordingLayerEvents(L"RecordingLayer:invoke:SetSurfaceType"));
    EXPECT_GE(CountRecordingLayerEvents(L"RecordingLayer:invoke:FillRect"), Frames);
    EXPECT_EQ(GetParam() ? Frames : 0,
              CountRecordingLayerEvents(L"RecordingLayer:draw(1,100,50,120,60,0,0,120,60,255)"));
    // The fill comes before the script's frame, the overlay's draw after it.
    const std::wstring log = ReadRecordingLayerLog();
    const size_t firstFrame = log.find(L"frame;");
    ASSERT_NE(std::wstring::npos, firstFrame);
    EXPECT_LT(log.find(L"invoke:FillRect"), firstFrame);
    if (GetParam()) {
        EXPECT_GT(log.find(L"draw(1,100,50,120,60"), firstFrame);
    }
    Finish();
}

INSTANTIATE_TEST_SUITE_P(ShownOrNot, OverlayStepsTest, ::testing::Bool());

// What the window shows at the end, under either frame buffer: the frame fills the client
// area one to one, and the overlay's opaque background covers its place when shown.
class OverlayInTheWindow : public OverlayFrameLoop,
                           public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(OverlayInTheWindow, ShownTheBackgroundCoversItsPlace) {
    const int mode = std::get<0>(GetParam());
    const bool shown = std::get<1>(GetParam());
    SetDebugInfoFlag(0, shown ? 1 : 0);
    // The first presents of a new window may not reach it yet.
    recording::Behaviour().stopAfterFrames = 30;
    RunLoop(mode, 1280, 720);
    ASSERT_NE(nullptr, TheDisplayState.frameBuffer.load()) << "no frame buffer in mode " << mode;
    const std::vector<uint32_t> client = ReadClient(host.Window(), 1280, 720);
    const auto at = [&](int x, int y) { return client[y * 1280 + x] & 0xFFFFFFu; };
    const auto back = [&](int x, int y) {
        const uint32_t p = at(x, y), b = BackColour & 0xFFFFFFu;
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((p >> shift) & 0xFF) -
                         static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    EXPECT_EQ(shown, back(150, 100));
    EXPECT_EQ(shown, back(101, 51));
    EXPECT_EQ(shown, back(218, 108));
    EXPECT_FALSE(back(98, 80));
    EXPECT_FALSE(back(222, 80));
    EXPECT_FALSE(back(150, 111));
    Finish();
}

INSTANTIATE_TEST_SUITE_P(FrameBuffers, OverlayInTheWindow,
                         ::testing::Combine(::testing::Values(1, 3), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return std::string(std::get<0>(info.param) == 1 ? "GDI" : "Direct3D") +
                                    (std::get<1>(info.param) ? "Shown" : "Hidden");
                         });

TEST_F(OverlayFrameLoop, WithoutAnOverlayLayerTheLoopRunsOn) {
    SetLayerModule(L"NoSuchLayer");
    SetDebugInfoFlag(0, 1);
    SetDebugInfoFlag(1, 1);
    RunLoop();
    Finish();
}

} // namespace
