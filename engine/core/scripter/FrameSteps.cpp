#include "scripter/FrameSteps.h"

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
    return false;
}
void FrameSteps::CaptureFrame() {}
bool FrameSteps::SnapshotWanted() {
    return false;
}
void FrameSteps::TakeSnapshot() {}
