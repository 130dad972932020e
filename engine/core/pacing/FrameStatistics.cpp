#include "pacing/FrameStatistics.h"

#include <windows.h>
#include <mmsystem.h>

namespace {
constexpr uint32_t OneSecondFixed = 65536000; // 1000 ms in 16.16
constexpr uint32_t StallMilliseconds = 250;

uint32_t SystemNow() {
    return timeGetTime();
}
void SystemSleep(uint32_t milliseconds) {
    Sleep(milliseconds);
}

uint32_t Ring(int32_t position) {
    return static_cast<uint32_t>(position) % FrameStatistics::RingSize;
}
} // namespace

const PacerClock SystemPacerClock = {&SystemNow, &SystemSleep};

uint32_t FramePeriodFor(uint32_t fps) {
    return fps ? OneSecondFixed / fps : 0;
}

FrameStatistics::FrameStatistics(const PacerClock& clock) {
    SetMaxFps(DefaultFps, clock);
}

void FrameStatistics::SetMaxFps(uint32_t fps, const PacerClock& clock) {
    maxFps = fps;
    period = FramePeriodFor(fps);
    accumulator = 0;
    counter = 0;
    slotStart = clock.now();
}

void WaitForNextFrame(FrameStatistics& s, const PacerClock& clock) {
    const uint32_t now = clock.now();
    int32_t counter = s.counter;
    s.frameTimes[Ring(counter)] = now;
    if (++counter >= 64)
        counter = 32;
    s.counter = counter;
    s.busyTimes[Ring(counter)] = 0;

    const uint32_t period = s.period;
    const uint32_t accumulator = s.accumulator % 65536 + period;
    s.accumulator = accumulator;
    const uint32_t step = accumulator / 65536;
    const uint32_t slotStart = s.slotStart;
    const uint32_t elapsed = now - slotStart;

    if (elapsed < step) {
        s.busyTimes[Ring(counter)] = elapsed;
        clock.sleep(step - elapsed);
        s.slotStart = slotStart + step;
    } else {
        // A little late keeps the schedule and catches up; a stall starts it afresh.
        uint32_t lateness = elapsed - step;
        if (lateness >= StallMilliseconds)
            lateness = 0;
        s.slotStart = now - lateness;
        // Unpaced (no period), a frame has no slot whose rest it could give to other threads.
        if (period != 0)
            clock.sleep(0);
    }
}

uint32_t GetMeasuredFps(const FrameStatistics& s) {
    const int32_t counter = s.counter;
    if (counter < 16)
        return 0;
    uint32_t span;
    uint32_t intervals;
    if (counter < 32) {
        // At a counter of 20 these are entries 19 and 4: 16 stamps, 15 intervals.
        span = s.frameTimes[Ring(counter - 1)] - s.frameTimes[Ring(counter - 16)];
        intervals = 15;
    } else {
        // In a full ring the next entry to be overwritten is the oldest.
        span = s.frameTimes[Ring(counter - 1)] - s.frameTimes[Ring(counter)];
        intervals = 31;
    }
    if (span == 0)
        return 0;
    return (intervals * 1000 + span / 2) / span;
}

int32_t GetFrameLoad(const FrameStatistics& s) {
    const int32_t counter = s.counter;
    if (counter < 16)
        return 0;
    uint32_t sum = 0;
    for (int32_t i = counter - 15; i <= counter; ++i)
        sum += s.busyTimes[Ring(i)];
    // At 30 fps, 16 frames of 10 ms sum to 160, giving 100 - 30 = 70.
    return static_cast<int32_t>(100 - (s.maxFps * sum) / 160);
}
