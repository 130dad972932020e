#pragma once

#include <atomic>
#include <cstdint>

// The clock and sleep the pacer runs on; tests replace them.
struct PacerClock {
    uint32_t (*now)();
    void (*sleep)(uint32_t milliseconds);
};

extern const PacerClock SystemPacerClock;

// The frame pacer's state: slots of 1000 / maximum ms in 16.16 fixed point, the fraction
// carried from slot to slot, and two rings of 32 entries for the measured rate and load.
// The host's thread rewrites the rate while the frame thread paces: every field it
// touches is a single atomic word, and a torn update costs at most one mis-timed frame.
struct FrameStatistics {
    static constexpr uint32_t RingSize = 32;
    static constexpr uint32_t DefaultFps = 30;

    explicit FrameStatistics(const PacerClock& clock = SystemPacerClock);

    // Sets the maximum and its period and restarts the schedule and the rings' count.
    void SetMaxFps(uint32_t fps, const PacerClock& clock = SystemPacerClock);

    std::atomic<uint32_t> maxFps{DefaultFps};
    std::atomic<uint32_t> slotStart{0};
    uint32_t frameTimes[RingSize] = {};
    uint32_t busyTimes[RingSize] = {};
    std::atomic<uint32_t> period{0};
    std::atomic<uint32_t> accumulator{0};
    std::atomic<int32_t> counter{0};
};

// 65536000 / fps, truncated; 0 (unpaced) for a rate of 0.
uint32_t FramePeriodFor(uint32_t fps);

// Called once per frame on the frame thread, after drawing and before presenting.
void WaitForNextFrame(FrameStatistics& statistics, const PacerClock& clock = SystemPacerClock);

// Frames per second over the ring, 0 while fewer than 16 frames were counted.
uint32_t GetMeasuredFps(const FrameStatistics& statistics);

// Percent of the slot left over on average in the last 16 frames, 0 while fewer were counted.
int32_t GetFrameLoad(const FrameStatistics& statistics);
