#include "scripter/FrameSteps.h"

#include "display/DisplayState.h"
#include "display/EngineLayers.h"
#include "image/FrameCapture.h"
#include "layer/LayerCalls.h"
#include "settings/EngineSettings.h"
#include "state/BuiltInLayerFill.h"
#include "state/EngineState.h"
#include "transition/TransitionSteps.h"

// The overlay layer lives for one run of the loop, at the size set when the run begins.
// Without one (its layer module missing) every overlay step is skipped.
void FrameSteps::SetUpOverlay() {
    overlayWidth = TheEngineSettings.debugInfoWidth.load();
    overlayHeight = TheEngineSettings.debugInfoHeight.load();
    overlayRoot = TheDisplayState.rootLayer;
    MakeOverlayLayer();
}
void FrameSteps::MakeOverlayLayer() {
    overlayLayer = CreateEngineLayer(0, 0, overlayWidth, overlayHeight);
    InvokeLayer(overlayLayer, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceTexture, 0);
    overlayBuiltIn = IsBuiltInLayer(overlayLayer);
    overlayFills.Drop();
}
void FrameSteps::TearDownOverlay() {
    DestroyEngineLayer(overlayLayer);
    overlayLayer = nullptr;
    overlayRoot = nullptr;
    overlayFills.Drop();
    DestroyOldRootLayers();
    TheEngineState.debugText.Clear();
}
bool FrameSteps::FollowRootLayer() {
    // A retired root stays allocated until TerminateScripter, so a new root never has the
    // address of an old one. Without a root nothing is drawn: the layer waits for the next.
    LayerRecord* root = TheDisplayState.rootLayer;
    if (!root || root == overlayRoot)
        return false;
    overlayRoot = root;
    if (overlayLayer)
        oldRootLayers.push_back(overlayLayer);
    MakeOverlayLayer();
    return true;
}
void FrameSteps::LeaveOldRootTransition() {
    if (!transition.snapshot || transition.root == TheDisplayState.rootLayer.load())
        return;
    for (LayerRecord* layer : {transition.snapshot, transition.mask})
        if (layer)
            oldRootLayers.push_back(layer);
    transition = TransitionLayers();
}
void FrameSteps::DestroyOldRootLayers() {
    for (LayerRecord* layer : oldRootLayers)
        DestroyEngineLayer(layer);
    oldRootLayers.clear();
}
void FrameSteps::TearDownTransition() {
    ReleaseTransitionLayers(transition);
    DestroyOldRootLayers();
}
// A built-in layer gets the pixels the GDI+ fill would give when the overlay is next drawn:
// filling it through GDI+ cost most of a frame under the GDI frame buffer, shown or not.
void FrameSteps::FillOverlay() {
    const uint32_t colour = TheEngineSettings.debugInfoBackColor.load();
    if (overlayBuiltIn)
        overlayFills.Add(colour);
    else if (overlayLayer)
        FillEngineLayer(overlayLayer, nullptr, colour);
}
// Every frame, shown or not.
void FrameSteps::FillOverlayBackground() {
    FollowRootLayer();
    FillOverlay();
}
bool FrameSteps::TransitionRequested() {
    return TransitionActive();
}
void FrameSteps::StepTransition() {
    LeaveOldRootTransition();
    ::StepTransition(transition);
}
void FrameSteps::DrawOverlay() {
    // A root the script made in this frame: its layer has missed the frame's fill.
    if (FollowRootLayer())
        FillOverlay();
    // Hidden, DrawDebugInfo draws nothing: the layer's fills wait.
    if (!overlayLayer || !TheEngineState.debugFlags[EngineState::DebugShown].load())
        return;
    if (overlayBuiltIn)
        overlayFills.ApplyTo(overlayLayer);
    if (!TheEngineState.DrawDebugInfo(overlayLayer))
        return;
    LayerRecord* root = TheDisplayState.rootLayer;
    if (!root || LayerGetVisible(overlayLayer) == 0)
        return;
    const int32_t width = LayerGetWidth(overlayLayer);
    const int32_t height = LayerGetHeight(overlayLayer);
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
    LeaveOldRootTransition();
    TakeTransitionSnapshot(transition, frameWidth, frameHeight);
}
