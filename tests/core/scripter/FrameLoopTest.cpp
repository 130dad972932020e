// The frame loop against the engine's own state: one present per frame.
#include "BrackwenDisplay.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "display/DisplayState.h"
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
