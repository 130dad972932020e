#include "pacing/FrameStatistics.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// A clock that only moves when the pacer sleeps or a frame "works".
struct FakeClock {
    static uint32_t now;
    static std::vector<uint32_t> sleeps;
    static uint32_t Now() { return now; }
    static void Sleep(uint32_t ms) {
        sleeps.push_back(ms);
        now += ms;
    }
    static void Reset(uint32_t start) {
        now = start;
        sleeps.clear();
    }
};
uint32_t FakeClock::now = 0;
std::vector<uint32_t> FakeClock::sleeps;
const PacerClock fake = {&FakeClock::Now, &FakeClock::Sleep};

struct StepCase {
    uint32_t fps;
    std::vector<uint32_t> firstSteps;
    uint32_t slots;
    uint32_t totalMs;
};

class PacerSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PacerSteps, SlotsFollowTheFixedPointPeriod) {
    const StepCase& c = GetParam();
    FakeClock::Reset(5000);
    FrameStatistics s(fake);
    s.SetMaxFps(c.fps, fake);
    for (uint32_t i = 0; i < c.slots; ++i)
        WaitForNextFrame(s, fake);
    // Sleep is called once per slot, even for 0 ms, so an index here is a slot number.
    ASSERT_EQ(FakeClock::sleeps.size(), c.slots);
    for (size_t i = 0; i < c.firstSteps.size(); ++i)
        EXPECT_EQ(FakeClock::sleeps[i], c.firstSteps[i]) << "slot " << i;
    EXPECT_EQ(std::accumulate(FakeClock::sleeps.begin(), FakeClock::sleeps.end(), 0u), c.totalMs);
    EXPECT_EQ(s.slotStart.load(), 5000 + c.totalMs);
}

// At 55 fps the period is 18 ms and 11915/65536. Five slots gather 59575, still below 65536; the
// sixth reaches 71490 and carries, giving 19. At 30 fps the fraction is 21845: three slots make
// 65535, one short of a carry, so the fourth is the first with 34.
INSTANTIATE_TEST_SUITE_P(Rates, PacerSteps,
                         ::testing::Values(StepCase{55, {18, 18, 18, 18, 18, 19}, 55, 999},
                                           StepCase{30, {33, 33, 33, 34}, 30, 999},
                                           StepCase{1000, {1, 1, 1, 1}, 1000, 1000}));

TEST(FramePacer, FiftyFiveSlotsLeaveTheFractionInTheAccumulator) {
    FakeClock::Reset(0);
    FrameStatistics s(fake);
    s.SetMaxFps(55, fake);
    EXPECT_EQ(s.period.load(), 1191563u);
    for (int i = 0; i < 55; ++i)
        WaitForNextFrame(s, fake);
    // 55 * 1191563 is 65535965, or 999 ms and 65501 over. It falls 35 units short of a full second
    // because the period was rounded down.
    EXPECT_EQ(s.accumulator.load() % 65536, 65501u);
    const auto eighteen = std::count(FakeClock::sleeps.begin(), FakeClock::sleeps.end(), 18u);
    EXPECT_EQ(eighteen, 46);
}

TEST(FramePacer, PeriodsForRates) {
    EXPECT_EQ(FramePeriodFor(55), 1191563u);
    EXPECT_EQ(FramePeriodFor(30), 2184533u);
    EXPECT_EQ(FramePeriodFor(1000), 65536u);
    // The period is 65536000 / fps in integers, so any rate above 65536000 gives 0.
    EXPECT_EQ(FramePeriodFor(65536001), 0u);
    EXPECT_EQ(FramePeriodFor(0), 0u); // unpaced, no division by zero
}

TEST(FramePacer, DefaultsAreThirtyFramesPerSecond) {
    FakeClock::Reset(777);
    FrameStatistics s(fake);
    EXPECT_EQ(s.maxFps.load(), 30u);
    EXPECT_EQ(s.period.load(), 2184533u);
    EXPECT_EQ(s.counter.load(), 0);
    EXPECT_EQ(s.slotStart.load(), 777u);
}

TEST(FramePacer, BusyFrameSleepsTheRestOfItsSlot) {
    FakeClock::Reset(100);
    FrameStatistics s(fake);
    s.SetMaxFps(55, fake);
    FakeClock::now += 5; // the frame took 5 ms
    WaitForNextFrame(s, fake);
    EXPECT_EQ(FakeClock::sleeps, std::vector<uint32_t>{13});
    EXPECT_EQ(s.busyTimes[s.counter % 32], 5u);
    EXPECT_EQ(s.slotStart.load(), 118u);
}

struct LateCase {
    uint32_t late;          // ms past the end of the slot
    uint32_t expectedStart; // slot start after the wait, from a start of 100 and a step of 18
};

class LateFrames : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateFrames, KeepOrRestartTheSchedule) {
    FakeClock::Reset(100);
    FrameStatistics s(fake);
    s.SetMaxFps(55, fake);
    FakeClock::now += 18 + GetParam().late;
    WaitForNextFrame(s, fake);
    EXPECT_EQ(FakeClock::sleeps, std::vector<uint32_t>{0});
    EXPECT_EQ(s.busyTimes[s.counter % 32], 0u);
    EXPECT_EQ(s.slotStart.load(), GetParam().expectedStart);
}

INSTANTIATE_TEST_SUITE_P(Lateness, LateFrames,
                         ::testing::Values(LateCase{0, 118}, LateCase{100, 118}, LateCase{249, 118},
                                           LateCase{250, 100 + 18 + 250},
                                           LateCase{300, 100 + 18 + 300}));

TEST(FramePacer, LateFrameIsCaughtUpByTheNextSlots) {
    FakeClock::Reset(0);
    FrameStatistics s(fake);
    s.SetMaxFps(1000 / 20, fake); // 20 ms slots
    FakeClock::now += 30;         // 10 ms late
    WaitForNextFrame(s, fake);
    WaitForNextFrame(s, fake);
    // The first slot ended at 20, already past; the second ends at 40, 10 ms from now.
    EXPECT_EQ(FakeClock::sleeps, (std::vector<uint32_t>{0, 10}));
    EXPECT_EQ(FakeClock::now, 40u);
}

TEST(FramePacer, UnpacedRateNeverSleeps) {
    FakeClock::Reset(0);
    FrameStatistics s(fake);
    s.SetMaxFps(0, fake);
    for (int i = 0; i < 100; ++i) {
        FakeClock::now += 3;
        WaitForNextFrame(s, fake);
    }
    for (uint32_t ms : FakeClock::sleeps)
        EXPECT_EQ(ms, 0u);
    EXPECT_EQ(GetFrameLoad(s), 100);
}

// Without a period there is no slot to give up: an unpaced frame does not even yield.
TEST(FramePacer, UnpacedRateDoesNotYield) {
    for (uint32_t fps : {0u, 65536001u}) {
        FakeClock::Reset(0);
        FrameStatistics s(fake);
        s.SetMaxFps(fps, fake);
        for (int i = 0; i < 10; ++i) {
            FakeClock::now += 3;
            WaitForNextFrame(s, fake);
        }
        EXPECT_TRUE(FakeClock::sleeps.empty()) << fps << " FPS";
    }
}

TEST(FramePacer, MeasuredRateNeedsSixteenFramesThenUsesFifteenOrThirtyOneIntervals) {
    FakeClock::Reset(0);
    FrameStatistics s(fake);
    s.SetMaxFps(50, fake); // 20 ms slots, 50 frames per second exactly
    for (int i = 0; i < 15; ++i) {
        WaitForNextFrame(s, fake);
        EXPECT_EQ(GetMeasuredFps(s), 0u);
        EXPECT_EQ(GetFrameLoad(s), 0);
    }
    WaitForNextFrame(s, fake);
    // Sixteen timestamps span 15 intervals: 15 frames in 300 ms are 50 per second.
    EXPECT_EQ(GetMeasuredFps(s), 50u);
    for (int i = 0; i < 100; ++i)
        WaitForNextFrame(s, fake);
    // After 116 waits the counter is still below 64, so it folds back, but never under 32, which
    // would bring back the shorter measurement.
    EXPECT_GE(s.counter.load(), 32);
    EXPECT_LT(s.counter.load(), 64);
    EXPECT_EQ(GetMeasuredFps(s), 50u);
}

TEST(FramePacer, IdenticalTimestampsGiveARateOfZero) {
    FrameStatistics s(fake);
    // 20 selects the 15-interval measurement and 40 the 31-interval one; in both the elapsed time,
    // the divisor, is 0.
    s.counter = 20;
    for (uint32_t& t : s.frameTimes)
        t = 1234;
    EXPECT_EQ(GetMeasuredFps(s), 0u);
    s.counter = 40;
    EXPECT_EQ(GetMeasuredFps(s), 0u);
}

TEST(FramePacer, LoadIsTheShareOfTheSlotLeftOver) {
    FakeClock::Reset(0);
    FrameStatistics s(fake);
    s.SetMaxFps(55, fake);
    for (int i = 0; i < 16; ++i) {
        FakeClock::now += 9;
        WaitForNextFrame(s, fake);
    }
    EXPECT_EQ(GetFrameLoad(s), 51); // 100 - 55 * 144 / 160
}

TEST(FramePacer, SetMaxFpsRestartsTheCount) {
    FakeClock::Reset(0);
    FrameStatistics s(fake);
    for (int i = 0; i < 40; ++i)
        WaitForNextFrame(s, fake);
    FakeClock::now = 99999;
    s.SetMaxFps(55, fake);
    EXPECT_EQ(s.counter.load(), 0);
    EXPECT_EQ(s.accumulator.load(), 0u);
    EXPECT_EQ(s.slotStart.load(), 99999u);
    EXPECT_EQ(GetMeasuredFps(s), 0u);
}

TEST(FramePacer, ScheduleWrapsWithTheClock) {
    // 16 ms before the 32-bit clock wraps, so the first slot ends at 4. Comparing the times
    // directly would make that slot look long past; unsigned differences still give 20.
    FakeClock::Reset(0xFFFFFFF0u);
    FrameStatistics s(fake);
    s.SetMaxFps(50, fake);
    for (int i = 0; i < 3; ++i)
        WaitForNextFrame(s, fake);
    EXPECT_EQ(FakeClock::sleeps, (std::vector<uint32_t>{20, 20, 20}));
    EXPECT_EQ(s.slotStart.load(), 0xFFFFFFF0u + 60u);
}

} // namespace
