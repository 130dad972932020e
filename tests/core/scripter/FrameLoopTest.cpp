// The frame loop against the engine's own state: one present per frame.
#include "BrackwenDisplay.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "layer/LayerCalls.h"
#include "threading/RecursiveLock.h"
#include "state/EngineState.h"

#include <gtest/gtest.h>

namespace {

struct LoopCase {
    const wchar_t* script;
    int stopAfter;
    int frames;
    int buffering; // Direct3D draws with the texture layer plug-in
};

class FrameLoopTest : public ::testing::TestWithParam<LoopCase> {
protected:
    Watchdog watchdog{60000, "frame loop test"};
    TestHostWindow host;
};

TEST_P(FrameLoopTest, PacesAndPresentsOncePerFrame) {
    recording::Reset();
    SetScripterModule(GetParam().script);
    SetSoundModule(L"RecordingSound.dll");
    recording::Behaviour().stopAfterFrames = GetParam().stopAfter;
    SetLayerModule(L"");
    InitializeDesplay(host.Window(), GetParam().buffering);
    SetFrameSize(320, 200);
    SetMaxFPS(500);
    int result = 0;
    host.Invoke([&] { result = InitializeScripter(0); });
    ASSERT_EQ(1, result);
    EXPECT_EQ(GetParam().buffering, GetBufferingMode());
    ASSERT_TRUE(host.WaitForDestroy());
    host.Invoke([] { TerminateScripter(); });
    EXPECT_EQ(GetParam().frames, TheEngineState.frameStatistics.counter.load());
    // Nothing names the layers of the deleted frame buffer, and they are gone.
    EXPECT_EQ(nullptr, TheDisplayState.frameBuffer.load());
    EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
    EXPECT_EQ(nullptr, TheDisplayState.borderLayer.load());
    EXPECT_EQ(0, TheEngineState.layerManager.DefaultLive());
    TerminateDesplay();
}

INSTANTIATE_TEST_SUITE_P(Scripts, FrameLoopTest,
                         ::testing::Values(LoopCase{L"RecordingScript.dll", 1, 1, 1},
                                           LoopCase{L"NoUpdateScript.dll", 0, 1, 1},
                                           LoopCase{L"RecordingScript.dll", 5, 5, 1},
                                           LoopCase{L"RecordingScript.dll", 1, 1, 3},
                                           LoopCase{L"NoUpdateScript.dll", 0, 1, 3},
                                           LoopCase{L"RecordingScript.dll", 5, 5, 3}));

} // namespace

namespace {

// The root the script got in Initialize outlives the frame buffer that made it, and goes with
// the script at TerminateScripter.
TEST(RootLayerRule, TheScriptsRootStaysUntilTerminateScripter) {
    Watchdog watchdog{30000, "root layer rule"};
    TestHostWindow host(320, 200);
    recording::Reset();
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    InitializeDesplay(host.Window(), 1);
    SetWindowMode(0);
    SetFrameSize(320, 200);
    SetMaxFPS(200);
    int started = 0;
    host.Invoke([&] { started = InitializeScripter(0); });
    ASSERT_EQ(1, started);
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    auto* root = reinterpret_cast<LayerRecord*>(recording::Calls("script", "Initialize")[0].b);
    ASSERT_NE(nullptr, root);
    LayerManager& layers = TheEngineState.layerManager;

    int released = 0;
    host.Invoke([&] { released = ReleaseFrameBuffer(); });
    EXPECT_EQ(1, released);
    EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
    EXPECT_TRUE(layers.IsRetired(root));
    // The script may go on drawing on it.
    RootLayerLock.Enter();
    EXPECT_EQ(320, LayerGetWidth(root));
    FillRectLayer(root, nullptr, 0xFF102030);
    GdiFlush();
    uint32_t** rows =
        reinterpret_cast<uint32_t**>(LayerInvoke(root, LAYER_COMMAND_GET_LINE_BUFFER));
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(0xFF102030u, rows[199][319]);
    RootLayerLock.Leave();

    host.Invoke([] { TerminateScripter(); });
    EXPECT_FALSE(layers.IsRetired(root));
    EXPECT_FALSE(layers.IsLive(root));
    EXPECT_EQ(0, layers.AllLive());
    TerminateDesplay();
}

} // namespace
