// The frame loop against the engine's own state: one present per frame.
#include "BrackwenDisplay.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "state/EngineState.h"

#include <gtest/gtest.h>

namespace {

struct LoopCase {
    const wchar_t* script;
    int stopAfter;
    int frames;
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
    InitializeDesplay(host.Window(), 1);
    SetFrameSize(320, 200);
    SetMaxFPS(500);
    int result = 0;
    host.Invoke([&] { result = InitializeScripter(0); });
    ASSERT_EQ(1, result);
    ASSERT_TRUE(host.WaitForDestroy());
    host.Invoke([] { TerminateScripter(); });
    TerminateDesplay();
    EXPECT_EQ(GetParam().frames, TheEngineState.frameStatistics.counter.load());
}

INSTANTIATE_TEST_SUITE_P(Scripts, FrameLoopTest,
                         ::testing::Values(LoopCase{L"RecordingScript.dll", 1, 1},
                                           LoopCase{L"NoUpdateScript.dll", 0, 1},
                                           LoopCase{L"RecordingScript.dll", 5, 5}));

} // namespace
