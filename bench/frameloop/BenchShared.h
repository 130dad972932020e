#pragma once

// What the benchmark program and its scripter module share inside one process: the
// program hands the record to InitializeScripter, the module gets it in Initialize.

#include "BenchClock.h"

#include <cstdint>

// The picture drawn in both loops: half-transparent, premultiplied.
constexpr uint32_t BenchPicturePixel = 0x80804020;

struct BenchRun {
    int drawsPerFrame = 0; // full-frame layer draws onto the root layer each frame
    double workMs = 0;     // milliseconds of work in each frame, from its start
    double seconds = 0;    // how long the run lasts
    int frames = 0;        // frames counted by the module
    static constexpr int MaxFrames = 200000;
    double* frameStarts = nullptr; // milliseconds, one per UpdateFrame
};
