// Timing and phase of the transition state with a clock of the test's own, and the exports.
#include "BrackwenTransition.h"
#include "transition/TransitionState.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace {

std::atomic<uint32_t> now{0};
uint32_t TestClock() {
    return now;
}

class TransitionStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheTransitionState.Reset();
        TheTransitionState.SetClock(&TestClock);
        now = 0;
    }
    void TearDown() override {
        TheTransitionState.SetClock(nullptr);
        TheTransitionState.Reset();
    }

    // What the frame loop does at the end of the frame in which the transition was begun.
    void TakeSnapshotAt(uint32_t time) {
        now = time;
        ASSERT_TRUE(TheTransitionState.Start());
    }
    // The transition step of a later frame: its phase, and whether it ended there.
    int32_t StepAt(uint32_t time, bool* ended = nullptr) {
        now = time;
        const TransitionState::Frame frame = TheTransitionState.Advance();
        const bool closed = TheTransitionState.Close();
        if (ended)
            *ended = closed;
        return frame.phase;
    }
};

TEST_F(TransitionStateTest, NothingPendingBeforeAnyTransition) {
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(-1, GetTransitionPhase());
    EXPECT_FALSE(TheTransitionState.Read().active);
    EXPECT_EQ(256, TheTransitionState.Read().type);
}

TEST_F(TransitionStateTest, PhaseFollowsTheClockAndTheTransitionEndsAfterItsTime) {
    BeginTransition(1000);
    EXPECT_EQ(0, WaitTransition());
    EXPECT_EQ(-1, GetTransitionPhase());
    TakeSnapshotAt(5000);
    EXPECT_EQ(0, GetTransitionPhase());
    bool ended = true;
    EXPECT_EQ(128, StepAt(5500, &ended));
    EXPECT_FALSE(ended);
    EXPECT_EQ(128, GetTransitionPhase());
    EXPECT_EQ(0, WaitTransition());
    // At its time the phase is whole; only past it is the transition over.
    EXPECT_EQ(256, StepAt(6000, &ended));
    EXPECT_FALSE(ended);
    EXPECT_EQ(256, StepAt(6001, &ended));
    EXPECT_TRUE(ended);
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(-1, GetTransitionPhase());
}

struct ClockCase {
    uint32_t start, duration, elapsed;
    int32_t phase;
    bool ends;
};

class ClockTable : public TransitionStateTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTable, PhaseAndEnd) {
    const ClockCase& c = GetParam();
    BeginTransition(c.duration);
    TakeSnapshotAt(c.start);
    bool ended = false;
    EXPECT_EQ(c.phase, StepAt(c.start + c.elapsed, &ended));
    EXPECT_EQ(c.ends, ended);
    EXPECT_EQ(c.ends ? 1 : 0, WaitTransition());
}

INSTANTIATE_TEST_SUITE_P(
    Times, ClockTable,
    ::testing::Values(ClockCase{100, 1000, 0, 0, false}, ClockCase{100, 1000, 250, 64, false},
                      ClockCase{100, 1000, 999, 255, false}, ClockCase{100, 1000, 1001, 256, true},
                      // The millisecond clock wraps between the snapshot and now.
                      ClockCase{0xFFFFFF00u, 1000, 500, 128, false},
                      ClockCase{0xFFFFFF00u, 1000, 1001, 256, true},
                      // Past 2^24 ms elapsed × 256 no longer fits 32 bits.
                      ClockCase{0, 1u << 25, 1u << 24, 128, false},
                      ClockCase{7, 0xFFFFFFF0u, 0xFFFFFFEFu, 255, false},
                      // BeginTransition(0) runs for 1 ms.
                      ClockCase{50, 0, 1, 256, false}, ClockCase{50, 0, 2, 256, true}));

TEST_F(TransitionStateTest, TypeChangesOnlyBeforeTheSnapshot) {
    SetTransitionType(3);
    BeginTransition(100);
    SetTransitionType(5);
    EXPECT_EQ(5, TheTransitionState.Read().type);
    TakeSnapshotAt(0);
    SetTransitionType(7);
    EXPECT_EQ(5, TheTransitionState.Read().type);
    // Out-of-range values are kept: they draw nothing.
    StepAt(200);
    SetTransitionType(-3);
    EXPECT_EQ(-3, TheTransitionState.Read().type);
}

TEST_F(TransitionStateTest, EndTransitionCountsOnlyOnceStarted) {
    EndTransition();
    EXPECT_EQ(1, WaitTransition());
    BeginTransition(100000);
    EndTransition();
    EXPECT_EQ(0, WaitTransition());
    TakeSnapshotAt(10);
    bool ended = true;
    StepAt(20, &ended);
    EXPECT_FALSE(ended);
    EndTransition();
    EXPECT_EQ(1, WaitTransition());
    // The step in that frame still has the clock's phase, then ends the transition.
    EXPECT_EQ(0, StepAt(30, &ended));
    EXPECT_TRUE(ended);
}

TEST_F(TransitionStateTest, BeginWhilePendingIsIgnored) {
    BeginTransition(1000);
    TakeSnapshotAt(0);
    StepAt(500);
    BeginTransition(10);
    EXPECT_EQ(128, GetTransitionPhase());
    bool ended = true;
    EXPECT_EQ(192, StepAt(750, &ended));
    EXPECT_FALSE(ended);
}

// Once WaitTransition reads true a begin is taken, also before the frame loop has torn the
// old transition down: after EndTransition in the same frame, and after the step that found
// the time up but has not closed the transition yet.
TEST_F(TransitionStateTest, BeginAfterEndTransitionInTheSameFrameIsTaken) {
    BeginTransition(1000);
    TakeSnapshotAt(0);
    StepAt(100);
    EndTransition();
    ASSERT_EQ(1, WaitTransition());
    BeginTransition(300);
    EXPECT_EQ(0, WaitTransition());
    EXPECT_EQ(-1, GetTransitionPhase());
    // This frame's step leaves the new transition to its snapshot.
    bool ended = true;
    StepAt(150, &ended);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(TheTransitionState.Read().active);
    EXPECT_EQ(-1, GetTransitionPhase());
    TakeSnapshotAt(200);
    EXPECT_EQ(128, StepAt(350, &ended));
    EXPECT_FALSE(ended);
    EXPECT_EQ(256, StepAt(501, &ended));
    EXPECT_TRUE(ended);
    EXPECT_EQ(1, WaitTransition());
}

TEST_F(TransitionStateTest, BeginBetweenTheLastStepAndTheTeardownIsTaken) {
    BeginTransition(100);
    TakeSnapshotAt(0);
    now = 101;
    ASSERT_TRUE(TheTransitionState.Advance().finished);
    ASSERT_EQ(1, WaitTransition());
    BeginTransition(400);
    EXPECT_FALSE(TheTransitionState.Close());
    EXPECT_EQ(0, WaitTransition());
    TakeSnapshotAt(200);
    bool ended = true;
    EXPECT_EQ(64, StepAt(300, &ended));
    EXPECT_FALSE(ended);
}

// The program's thread begins transitions and waits for each while the frame thread runs
// its steps, drawing for a while between the step that ends a transition and its teardown:
// every begin must run a transition of its own, and every wait must end.
TEST_F(TransitionStateTest, TransitionsBegunFromAnotherThreadAllRun) {
    constexpr int Transitions = 500;
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::thread frames([&] {
        while (!stop) {
            now += 1;
            if (TheTransitionState.Start())
                ++started;
            TheTransitionState.Advance();
            // The effect's drawing.
            for (int i = 0; i < 20; ++i)
                std::this_thread::yield();
            TheTransitionState.Close();
        }
    });
    int waited = 0;
    for (int i = 0; i < Transitions; ++i) {
        BeginTransition(1);
        const DWORD begun = GetTickCount();
        while (!WaitTransition() && GetTickCount() - begun < 5000)
            std::this_thread::yield();
        if (!WaitTransition())
            break;
        ++waited;
    }
    stop = true;
    frames.join();
    EXPECT_EQ(Transitions, waited);
    EXPECT_EQ(Transitions, started.load());
}

} // namespace
