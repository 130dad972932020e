#pragma once

#include "state/BuiltInLayerFill.h"
#include "transition/TransitionLayers.h"

#include <vector>

struct LayerRecord;

// The frame loop's steps that belong to the debug overlay, the screen transitions and the
// frame capture. Each has its place in the loop; what they do comes with those parts of the
// engine. State local to one run of the loop lives here.
struct FrameSteps {
    int frameWidth = 0;
    int frameHeight = 0;
    LayerRecord* overlayLayer = nullptr;
    // The root layer the overlay layer was made for. A frame buffer made again during the run
    // has a root of its own, maybe of another layer module or device, on which the old overlay
    // layer would draw nothing: it gets an overlay layer of its own, of the run's size.
    LayerRecord* overlayRoot = nullptr;
    int overlayWidth = 0;
    int overlayHeight = 0;
    // Layers made for a root that is gone (the overlay's, a running transition's), given up
    // in a frame. They go once the frame has let RootLayerLock go: the last texture of a
    // released device may go with one, and with it the device, which may need the window's
    // thread (a full-screen device gives the window its place back).
    std::vector<LayerRecord*> oldRootLayers;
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
    // After each frame, outside RootLayerLock.
    void DestroyOldRootLayers();

private:
    void MakeOverlayLayer();
    // Makes the overlay layer again when the root layer is another one; true when it did.
    bool FollowRootLayer();
    // Hands a running transition's layers to oldRootLayers when they were made for a root that
    // is gone: they draw nothing on the new one and hold the old device.
    void LeaveOldRootTransition();
    void FillOverlay();
};
