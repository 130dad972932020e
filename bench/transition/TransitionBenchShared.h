#pragma once

// What the transition benchmark and its scripter module share inside one process: the
// program hands the record to InitializeScripter, the module gets it in Initialize.

#include "BenchClock.h"

#include <cstdint>

// One stretch of frames with one kind of transition running throughout (-1: none).
struct TransitionBenchSegment {
    int32_t transitionType = -1;
    int frames = 0;
    double start = 0, end = 0;

    double Rate() const {
        return frames > 1 && end > start ? (frames - 1) * 1000.0 / (end - start) : 0;
    }
};

// All segments run in one session of the engine, one after another.
struct TransitionBenchRun {
    static constexpr int MaxSegments = 64;
    TransitionBenchSegment segments[MaxSegments];
    int count = 0;
    double secondsPerSegment = 0;
};

// The scene: one full-frame picture of this colour drawn onto the root layer every frame.
constexpr uint32_t TransitionBenchScenePixel = 0xFF406080;
