/*
 * Carries out the overlay, transition and capture steps that the frame loop calls around the
 * script's drawing. The overlay is filled before the script's update and drawn onto the root layer
 * after it, unless a transition is stepped instead. Capture and snapshot come last, once the frame
 * buffer's drawing has ended. The loop makes the per-frame calls while holding RootLayerLock.
 */
#include "scripter/FrameSteps.h"

#include "display/DisplayState.h"
#include "display/EngineLayers.h"
#include "image/FrameCapture.h"
#include "layer/LayerCalls.h"
#include "settings/EngineSettings.h"
#include "state/EngineState.h"
#include "transition/TransitionSteps.h"

// The overlay layer lives for one run of the loop, at the size set when the run begins.
// Without one (its layer module missing) every overlay step is skipped.
void FrameSteps::SetUpOverlay() {
    overlayLayer = CreateEngineLayer(0, 0, TheEngineSettings.debugInfoWidth.load(),
                                     TheEngineSettings.debugInfoHeight.load());
    InvokeLayer(overlayLayer, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceTexture, 0);
}
void FrameSteps::TearDownOverlay() {
    DestroyEngineLayer(overlayLayer);
    // A null pointer makes the fill and draw steps skip the overlay.
    overlayLayer = nullptr;
    TheEngineState.debugText.Clear();
}
void FrameSteps::TearDownTransition() {
    ReleaseTransitionLayers(transition);
}
// Every frame, shown or not.
void FrameSteps::FillOverlayBackground() {
    if (overlayLayer)
        FillEngineLayer(overlayLayer, nullptr, TheEngineSettings.debugInfoBackColor.load());
}
bool FrameSteps::TransitionRequested() {
    return TransitionActive();
}
// The :: is needed: without it the name would find this method, which takes no argument.
void FrameSteps::StepTransition() {
    ::StepTransition(transition);
}
void FrameSteps::DrawOverlay() {
    // The debug text is drawn before visibility is tested, so this call is made for a hidden
    // overlay too.
    if (!overlayLayer || !TheEngineState.DrawDebugInfo(overlayLayer))
        return;
    LayerRecord* root = TheDisplayState.rootLayer;
    if (!root || LayerGetVisible(overlayLayer) == 0)
        return;
    const int32_t width = LayerGetWidth(overlayLayer);
    const int32_t height = LayerGetHeight(overlayLayer);
    // Both rectangles share one width and height, so the overlay is not scaled.
    DrawLayerOnto(overlayLayer, root,
                  {LayerGetPosX(overlayLayer), LayerGetPosY(overlayLayer), width, height},
                  {0, 0, width, height});
}
bool FrameSteps::CaptureRequested() {
    return FrameCaptureRequested();
}
void FrameSteps::CaptureFrame() {
    CaptureFrameImage();
}
bool FrameSteps::SnapshotWanted() {
    return TransitionSnapshotWanted();
}
void FrameSteps::TakeSnapshot() {
    TakeTransitionSnapshot(transition, frameWidth, frameHeight);
}
