#pragma once

// What the overlay benchmark and its scripter module share inside one process: the module
// runs phases of equal length in turn (overlay hidden, shown, shown without the status line)
// and keeps the mean frame time of each.

#include "BenchClock.h"

struct OverlayRun {
    enum Phase { Hidden, Shown, ShownSteady, PhaseKinds };
    static constexpr int Cycles = 5;

    double phaseSeconds = 0;
    // Milliseconds a frame in each phase of each cycle; 0 when a phase had too few frames.
    double frameMs[Cycles][PhaseKinds] = {};
    bool started = false;
};
