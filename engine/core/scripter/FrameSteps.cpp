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
    overlayRoot = TheDisplayState.rootLayer;
    overlayLayer = CreateEngineLayer(0, 0, TheEngineSettings.debugInfoWidth.load(),
                                     TheEngineSettings.debugInfoHeight.load());
    InvokeLayer(overlayLayer, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceTexture, 0);
}
LayerRecord* FrameSteps::CurrentOverlay() {
    // A retired root stays allocated until TerminateScripter, so a new root never has the
    // address of an old one.
    LayerRecord* root = TheDisplayState.rootLayer;
    if (root && root != overlayRoot) {
        DestroyEngineLayer(overlayLayer);
        SetUpOverlay();
    }
    return overlayLayer;
}
void FrameSteps::TearDownOverlay() {
    DestroyEngineLayer(overlayLayer);
    overlayLayer = nullptr;
    TheEngineState.debugText.Clear();
}
void FrameSteps::TearDownTransition() {
    ReleaseTransitionLayers(transition);
}
// Every frame, shown or not.
void FrameSteps::FillOverlayBackground() {
    if (LayerRecord* overlay = CurrentOverlay())
        FillEngineLayer(overlay, nullptr, TheEngineSettings.debugInfoBackColor.load());
}
bool FrameSteps::TransitionRequested() {
    return TransitionActive();
}
void FrameSteps::StepTransition() {
    ::StepTransition(transition);
}
void FrameSteps::DrawOverlay() {
    LayerRecord* overlay = CurrentOverlay();
    if (!overlay || !TheEngineState.DrawDebugInfo(overlay))
        return;
    LayerRecord* root = TheDisplayState.rootLayer;
    if (!root || LayerGetVisible(overlay) == 0)
        return;
    const int32_t width = LayerGetWidth(overlay);
    const int32_t height = LayerGetHeight(overlay);
    DrawLayerOnto(overlay, root, {LayerGetPosX(overlay), LayerGetPosY(overlay), width, height},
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
