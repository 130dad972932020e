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
    // The root layer of the frame buffer the overlay layer was made on: a frame buffer made
    // again (from inside UpdateFrame) has a new root, and the layer is made again on it, since
    // one kept from the old frame buffer draws nothing and holds the old device.
    LayerRecord* overlayRoot = nullptr;
    TransitionLayers transition;

    // Once when the run begins, and once when it ends.
    void SetUpOverlay();
    void TearDownOverlay();
    void TearDownTransition();

    // Every frame, in the loop's order.
    void FillOverlayBackground();
    // The overlay layer for the frame buffer there is now.
    LayerRecord* CurrentOverlay();
    bool TransitionRequested();
    void StepTransition();
    void DrawOverlay();
    bool CaptureRequested();
    void CaptureFrame();
    bool SnapshotWanted();
    void TakeSnapshot();
};
