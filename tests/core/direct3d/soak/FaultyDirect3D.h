#pragma once

// Direct3D objects that lose their device at random points, put in front of the real ones
// through the engine's creation seam. While faults are on, a present or a cooperative-level
// test may find the device lost; it then stays unresettable for a while and a reset may fail
// before one is let through to the real device, which checks that nothing of the default pool
// outlives it. Off, a loss in progress becomes resettable at once and every reset goes
// through. The choices come from one seeded generator.
#include <d3d9.h>

#include <cstdint>

struct FaultRates {
    double presentLoss = 0.03;  // a present finds the device lost
    double testLoss = 0.002;    // a cooperative-level test finds it lost
    double resetFailure = 0.35; // a reset fails (the device then waits for the next)
    DWORD longestLoss = 400;    // milliseconds a loss stays unresettable, at most
};

struct FaultCounts {
    int losses = 0;           // losses begun
    int failedResets = 0;     // resets refused on purpose
    int realFailedResets = 0; // resets let through that the real device refused
    int resets = 0;           // resets that succeeded
    // Scenes, clears and draws asked of a device whose last reset failed: on a real device in
    // that state they may bring the driver down (a clear of the gone back buffer does here).
    // Uploads and copies between textures, and reading the back buffer back, are not counted:
    // such a device takes them here.
    int drawsWhileWaiting = 0;
    const char* firstDrawWhileWaiting = "";
    int presents = 0; // presents that reached the screen
    int devices = 0;  // devices made
};

// The generator's seed, and whether faults are made now. Any thread.
void SeedFaults(uint32_t seed);
void SetFaults(bool on, const FaultRates& rates = FaultRates());
FaultCounts CountFaults();
// Whether the newest device is lost or waits for a reset, as far as this side knows.
bool FaultLossInProgress();

// The creation function for the engine's seam.
IDirect3D9* WINAPI CreateFaultyDirect3D(UINT sdkVersion);
