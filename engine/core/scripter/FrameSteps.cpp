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
    overlayRoot = TheDisplayState.rootLayer;
    overlayLayer = CreateEngineLayer(0, 0, TheEngineSettings.debugInfoWidth.load(),
                                     TheEngineSettings.debugInfoHeight.load());
    InvokeLayer(overlayLayer, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceTexture, 0);
    overlayBuiltIn = IsBuiltInLayer(overlayLayer);
    overlayFills.Drop();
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
    overlayFills.Drop();
    TheEngineState.debugText.Clear();
}
void FrameSteps::TearDownTransition() {
    ReleaseTransitionLayers(transition);
}
// Every frame, shown or not. A built-in layer gets the pixels the GDI+ fill would give when
// the overlay is next drawn: filling it through GDI+ cost most of a frame under the GDI
// frame buffer, shown or not.
void FrameSteps::FillOverlayBackground() {
    const uint32_t colour = TheEngineSettings.debugInfoBackColor.load();
    LayerRecord* overlay = CurrentOverlay();
    if (overlayBuiltIn)
        overlayFills.Add(colour);
    else if (overlay)
        FillEngineLayer(overlay, nullptr, colour);
}
bool FrameSteps::TransitionRequested() {
    return TransitionActive();
}
void FrameSteps::StepTransition() {
    ::StepTransition(transition);
}
void FrameSteps::DrawOverlay() {
    // Hidden, DrawDebugInfo draws nothing: the layer's fills wait.
    LayerRecord* overlay = CurrentOverlay();
    if (!overlay || !TheEngineState.debugFlags[EngineState::DebugShown].load())
        return;
    if (overlayBuiltIn)
        overlayFills.ApplyTo(overlay);
    if (!TheEngineState.DrawDebugInfo(overlay))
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
