#pragma once

// A transition as the frame loop runs one, for the device-loss tests: begun, with its
// starting picture taken at once, long enough not to end while a test runs.
#include "transition/TransitionLayers.h"

#include <cstdint>

// Type 1 over 100 s, on a clock of its own that advances 100 ms at each reading.
void BeginSnapshotTransition(TransitionLayers& layers, int32_t width, int32_t height);
// Its layers go, and the transition state is as before the begin.
void EndSnapshotTransition(TransitionLayers& layers);
