#pragma once

#include "layer/LayerManager.h"
#include "pacing/FrameStatistics.h"

#include <atomic>

// The engine's one process-wide record: the frame pacer, the layer registry and the
// overlay's switches.
struct EngineState {
    static constexpr int DebugFlagCount = 7;

    FrameStatistics frameStatistics;
    LayerManager layerManager;
    std::atomic<bool> debugFlags[DebugFlagCount] = {};
};

extern EngineState TheEngineState;
