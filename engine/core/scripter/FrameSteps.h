#pragma once

#include "state/BuiltInLayerFill.h"
#include "transition/TransitionLayers.h"

struct LayerRecord;

// The frame loop's steps that belong to the debug overlay, the screen transitions and the
// frame capture. Each has its place in the loop; what they do comes with those parts of the
// engine. State local to one run of the loop lives here.
struct FrameSteps {
    int frameWidth = 0;
    int frameHeight = 0;
    LayerRecord* overlayLayer = nullptr;
    // A built-in overlay layer is only looked at when the overlay is drawn: its fills wait
    // for that.
    bool overlayBuiltIn = false;
    DeferredFill overlayFills;
    TransitionLayers transition;

    // Once when the run begins, and once when it ends.
    void SetUpOverlay();
    void TearDownOverlay();
    void TearDownTransition();

    // Every frame, in the loop's order.
    void FillOverlayBackground();
    bool TransitionRequested();
    void StepTransition();
    void DrawOverlay();
    bool CaptureRequested();
    void CaptureFrame();
    bool SnapshotWanted();
    void TakeSnapshot();
};
