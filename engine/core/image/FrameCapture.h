#pragma once

// The frame loop's capture step: the picture just drawn goes through a BMP in the in-memory
// area into the root layer. On the frame thread, under RootLayerLock, after the frame was
// ended; only when GetFrameImage asked for it.
bool FrameCaptureRequested();
void CaptureFrameImage();
