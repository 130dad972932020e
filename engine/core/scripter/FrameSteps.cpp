#include "scripter/FrameSteps.h"

#include "image/FrameCapture.h"
#include "transition/TransitionSteps.h"

void FrameSteps::SetUpOverlay() {}
void FrameSteps::TearDownOverlay() {}
void FrameSteps::TearDownTransition() {
    ReleaseTransitionLayers(transition);
}
void FrameSteps::FillOverlayBackground() {}
bool FrameSteps::TransitionRequested() {
    return TransitionActive();
}
void FrameSteps::StepTransition() {
    ::StepTransition(transition);
}
void FrameSteps::DrawOverlay() {}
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
