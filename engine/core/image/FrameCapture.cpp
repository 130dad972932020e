#include "image/FrameCapture.h"

#include "BrackwenImage.h"
#include "display/DisplayState.h"
#include "framebuffer/FrameBuffer.h"
#include "image/ImageReport.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"

#include <atomic>
#include <exception>

namespace {

const wchar_t* const CaptureFile = L"CreateFromBackBuffer_Tmp.bmp";

std::atomic<bool> captureRequested{false};

// The capture's size: the frame buffer's mapped rectangle, nothing without a frame buffer.
void CaptureSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if (const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer) {
        const RECT& mapped = frameBuffer->mappedRect;
        width = mapped.right - mapped.left;
        height = mapped.bottom - mapped.top;
    }
}

bool SaveCapture(LayerRecord* capture) {
    StreamHandle* stream = OpenStream(CaptureFile, OpenTemporary);
    if (!stream)
        return false;
    const bool saved = SaveImageLayerToStream(capture, stream) != 0;
    CloseStream(stream);
    return saved;
}

void LoadCapture(LayerRecord* root) {
    StreamHandle* stream = OpenStream(CaptureFile, OpenTemporary);
    if (!stream)
        return;
    LoadImageLayerFromStream(root, stream);
    CloseStream(stream);
}

void Capture() {
    int32_t width = 0, height = 0;
    CaptureSize(width, height);
    LayerManager& layers = TheEngineState.layerManager;
    LayerRecord* capture = layers.CreateLayer(nullptr, 0, 0, width, height);
    // Without a capture layer there is nothing to capture this time.
    if (!capture)
        return;
    bool saved = false;
    {
        struct Destroy {
            LayerManager& layers;
            LayerRecord* capture;
            ~Destroy() { layers.DestroyLayer(capture); }
        } destroy{layers, capture};
        LayerInvoke(capture, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceBackBufferCopy, 0);
        saved = SaveCapture(capture);
    }
    // A failed save leaves an older capture in the file: that one must not be loaded.
    if (saved)
        LoadCapture(TheDisplayState.rootLayer);
}

} // namespace

extern "C" void BRACKWEN_CALL GetFrameImage(void) {
    captureRequested = true;
}

bool FrameCaptureRequested() {
    return captureRequested;
}

void CaptureFrameImage() {
    // Cleared first: a request made while this capture runs is kept for the next frame.
    captureRequested = false;
    try {
        Capture();
    } catch (const std::exception& e) {
        ReportImageFailure(L"CaptureFrameImage", e.what());
    } catch (...) {
        ReportImageFailure(L"CaptureFrameImage", nullptr);
    }
}
