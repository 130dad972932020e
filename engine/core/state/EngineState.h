#pragma once

#include "pacing/FrameStatistics.h"

#include <atomic>

// The engine's one process-wide record: the frame pacer and the overlay's switches.
struct EngineState {
    static constexpr int DebugFlagCount = 7;

    FrameStatistics frameStatistics;
    std::atomic<bool> debugFlags[DebugFlagCount] = {};
};

extern EngineState TheEngineState;
