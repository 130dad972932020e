#include "scripter/FrameSteps.h"

#include "image/FrameCapture.h"

void FrameSteps::SetUpOverlay() {}
void FrameSteps::TearDownOverlay() {}
void FrameSteps::TearDownTransition() {}
void FrameSteps::FillOverlayBackground() {}
bool FrameSteps::TransitionRequested() {
    return false;
}
void FrameSteps::StepTransition() {}
void FrameSteps::DrawOverlay() {}
bool FrameSteps::CaptureRequested() {
    return FrameCaptureRequested();
}
void FrameSteps::CaptureFrame() {
    CaptureFrameImage();
}
bool FrameSteps::SnapshotWanted() {
    return false;
}
void FrameSteps::TakeSnapshot() {}
