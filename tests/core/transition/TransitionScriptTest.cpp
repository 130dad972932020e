// A scripter module begins a transition, waits for it and ends it through the engine's
// exports while the frame loop runs it on the real clock.
#include "Brackwen.h"
#include "TestHost.h"
#include "TransitionScriptPlan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class TransitionScriptTest : public ::testing::Test {
protected:
    Watchdog watchdog{60000, "transition script test"};
    TestHostWindow host;

    // Runs the script on the GDI frame buffer until it stops; its Frame reports.
    std::vector<RecordedCall> Run(const TransitionScriptPlan& plan) {
        recording::Reset();
        SetScripterModule(L"TransitionScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        SetLayerModule(L"");
        InitializeDesplay(host.Window(), 1);
        SetFrameSize(320, 200);
        SetMaxFPS(200);
        int result = 0;
        host.Invoke([&] { result = InitializeScripter(reinterpret_cast<intptr_t>(&plan)); });
        EXPECT_EQ(1, result);
        EXPECT_TRUE(host.WaitForDestroy(30000));
        host.Invoke([] {
            TerminateScripter();
            TerminateDesplay();
        });
        return recording::Calls("script", "Frame");
    }
};

// a: frame, b: phase, c: the time once WaitTransition answered true, else -1.
class TransitionScriptTypes : public TransitionScriptTest,
                              public ::testing::WithParamInterface<int32_t> {};

TEST_P(TransitionScriptTypes, PhaseRunsFromTheFrameAfterTheBeginUntilTheTimeIsUp) {
    const int32_t type = GetParam();
    const TransitionScriptPlan plan = {type, 200, 0};
    const std::vector<RecordedCall> frames = Run(plan);
    const auto begun = recording::Calls("script", "Begun");
    const auto afterBegin = recording::Calls("script", "AfterBegin");
    const auto done = recording::Calls("script", "Done");
    ASSERT_EQ(1u, begun.size()) << type;
    ASSERT_EQ(1u, done.size()) << type;
    ASSERT_GE(frames.size(), 3u) << type;
    // Nothing pending before; begun but without its picture until the frame ends.
    EXPECT_EQ(-1, frames[0].b);
    EXPECT_NE(-1, frames[0].c);
    EXPECT_EQ(-1, afterBegin[0].b);
    EXPECT_EQ(-1, afterBegin[0].c);
    EXPECT_EQ(0, frames[1].b);
    int32_t previous = 0;
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
        EXPECT_GE(frames[i].b, previous) << type << " frame " << frames[i].a;
        EXPECT_LE(frames[i].b, 256);
        EXPECT_EQ(-1, frames[i].c) << type << " frame " << frames[i].a;
        previous = static_cast<int32_t>(frames[i].b);
    }
    // The last frame finds the transition over, no sooner than its time.
    EXPECT_EQ(-1, frames.back().b);
    EXPECT_GE(static_cast<uint32_t>(done[0].c - begun[0].c), 200u) << type;
}

INSTANTIATE_TEST_SUITE_P(Types, TransitionScriptTypes, ::testing::Values(0, 3, 9));

TEST_F(TransitionScriptTest, EndTransitionStopsALongTransition) {
    const TransitionScriptPlan plan = {5, 60000, 3};
    const std::vector<RecordedCall> frames = Run(plan);
    const auto ended = recording::Calls("script", "Ended");
    const auto done = recording::Calls("script", "Done");
    ASSERT_EQ(1u, ended.size());
    ASSERT_EQ(1u, done.size());
    // Pending no more as soon as it is ended; the loop takes it down in that frame.
    EXPECT_EQ(4, ended[0].a);
    EXPECT_NE(-1, ended[0].c);
    EXPECT_EQ(4, done[0].a);
    EXPECT_EQ(4u, frames.size());
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(-1, GetTransitionPhase());
}

} // namespace
