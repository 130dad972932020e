/*
 * Starts a transition on a stepped clock with its snapshot taken, and ends it by releasing the
 * layers before resetting the state.
 */
#include "SnapshotTransition.h"

#include "BrackwenTransition.h"
#include "transition/TransitionState.h"
#include "transition/TransitionSteps.h"

namespace {
uint32_t TransitionClock() {
    static uint32_t now = 0;
    // The count is never rewound, so a later transition starts from a higher reading.
    return now += 100;
}
} // namespace

void BeginSnapshotTransition(TransitionLayers& layers, int32_t width, int32_t height) {
    TheTransitionState.SetClock(TransitionClock);
    SetTransitionType(1);
    BeginTransition(100000);
    TakeTransitionSnapshot(layers, width, height);
}

void EndSnapshotTransition(TransitionLayers& layers) {
    ReleaseTransitionLayers(layers);
    TheTransitionState.Reset();
    TheTransitionState.SetClock(nullptr);
}
