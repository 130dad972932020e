#pragma once

// What the input benchmark and its scripter module share inside one process: the program
// hands the record to InitializeScripter, the module gets it in Initialize.

#include "BenchClock.h"

struct InputRun {
    double seconds = 0;   // how long the run lasts
    double frameWork = 0; // milliseconds of work in each UpdateFrame, longer than the slot
    int frames = 0;       // frames counted by the module
    static constexpr int MaxFrames = 20000;
    double frameStarts[MaxFrames] = {}; // milliseconds, one per UpdateFrame
    bool started = false;
};
