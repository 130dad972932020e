#pragma once

#include "transition/TransitionLayers.h"

#include <cstdint>

// The frame loop's transition steps, on the frame thread under RootLayerLock.

// Whether a transition was begun and is not over: the transition step runs in place of the
// overlay.
bool TransitionActive();
// After the script's drawing: the phase from the clock, the effect over the new scene, and
// the end of a finished transition.
void StepTransition(TransitionLayers& layers);
// Whether a begun transition still needs its starting picture.
bool TransitionSnapshotWanted();
// At the end of the frame's drawing: the picture just drawn becomes the starting picture
// (a layer of the current module, width × height) and the transition's clock starts. A
// transition whose picture cannot be made still starts and keeps its time.
void TakeTransitionSnapshot(TransitionLayers& layers, int32_t width, int32_t height);
