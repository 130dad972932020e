#pragma once

// The loss soak: the game's set-up on a window of a thread of its own that answers the engine
// as the program does, a scripter module that draws everything the engine can draw, and a
// device that is lost at random points. Storms of faults alternate with calm: after each
// storm the soak waits for the frames to reach the screen again, counting the window's
// notifications on the way. The program's thread switches window modes meanwhile. Memory is
// the sum of the process's committed private pages.
#include "FaultyDirect3D.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct LossSoakSettings {
    int seconds = 20;
    uint32_t seed = 0; // 0: one of its own, printed
    // The frame buffer is re-created inside UpdateFrame once in every period of this many
    // frames.
    int recreateEvery = 120;
};

struct LossSoakReport {
    uint32_t seed = 0;
    int seconds = 0;
    bool initialized = false;
    bool ended = false;      // the frame loop ended and the window got its WM_DESTROY
    bool terminated = false; // the script's Terminate ran
    // The soak stopped early: a calm phase whose loss did not end, or frames that stopped.
    std::string stoppedBecause;

    FaultCounts faults;
    int storms = 0;
    int lossesAtCalm = 0; // calm phases that began with a loss in progress
    int longestRecoveryNotifications = 0;
    DWORD longestRecoveryMilliseconds = 0;
    int modeSwitches = 0;

    int frames = 0, recreations = 0, failedRecreations = 0, transitions = 0, renderTargets = 0,
        backBufferCopies = 0, texts = 0, captures = 0, windowModeRequests = 0;

    int liveAtStart = -1, liveAtEnd = -1;
    // The most layers of the engine's own (all live ones but the script's) seen in a calm phase.
    int mostEngineLayers = 0;

    int markSecond = 0;
    double memoryAtMark = 0, memoryAtEnd = 0; // MiB, windowed, floor over two seconds
    // Measured the same way every minute between the two.
    std::vector<std::pair<int, double>> memoryPath;
    // Direct3D devices alive at the mark and at the end (-1: not known).
    int devicesAtMark = -1, devicesAtEnd = -1;
    // The error catcher's errors: the first kinds, each with its count, and the count of all.
    std::vector<std::pair<std::string, int>> messages;
    int messageCount = 0;
};

LossSoakReport RunLossSoak(const LossSoakSettings& settings);
void PrintLossSoakReport(const LossSoakReport& report, FILE* out);
