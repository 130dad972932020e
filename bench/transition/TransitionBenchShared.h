#pragma once

// What the transition benchmark and its scripter module share inside one process: the
// program hands the record to InitializeScripter, the module gets it in Initialize.

#include "BenchClock.h"

#include <cstdint>

struct TransitionBenchRun {
    // The transition type that runs during the whole run; -1 for none.
    int32_t transitionType = -1;
    double seconds = 0;
    int frames = 0;
    double firstFrame = 0, lastFrame = 0;
};

// The scene: one full-frame picture of this colour drawn onto the root layer every frame.
constexpr uint32_t TransitionBenchScenePixel = 0xFF406080;
