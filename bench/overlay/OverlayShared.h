#pragma once

// What the overlay benchmark and its scripter module share inside one process.

#include "BenchClock.h"

struct OverlayRun {
    double seconds = 0;    // how long the run lasts
    int frames = 0;        // frames counted by the module
    double firstFrame = 0; // milliseconds at the first and the last UpdateFrame
    double lastFrame = 0;
};
