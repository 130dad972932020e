/*
 * Saves a requested frame by one of two routes, chosen by the kind of root layer. A built-in layer
 * is saved directly in AfterDraw; for other layers AfterDraw asks the engine for a copy, which
 * Collect writes out in the next frame. pending_ holds the file name until the capture is dealt
 * with, and requested_ is set only until AfterDraw has acted.
 */
#include "Captures.h"

#include "Brackwen.h"

#include <vector>

namespace {
const wchar_t CaptureFolder[] = L"captures/";
// Where the engine keeps its last frame capture, in the in-memory area.
const wchar_t EngineCapture[] = L"CreateFromBackBuffer_Tmp.bmp";

bool IsBuiltInLayer(LayerRecord* layer) {
    return layer && layer->GetLayerType && layer->GetLayerType() &&
           lstrcmpW(layer->GetLayerType(), LAYER_TYPE_DEFAULT) == 0;
}

// Succeeds only if at least one byte was copied; a short write stops the copy as a failure.
bool CopyStream(StreamHandle* from, StreamHandle* to) {
    std::vector<uint8_t> buffer(64 * 1024);
    bool copied = false;
    for (;;) {
        const uint32_t n = from->Read(from, buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (n == 0)
            return copied;
        if (to->Write(to, buffer.data(), n) != n)
            return false;
        copied = true;
    }
}
} // namespace

// One capture at a time: a request made while another is pending is dropped.
void Captures::Request(const std::wstring& name) {
    if (!pending_.empty())
        return;
    pending_ = name;
    requested_ = true;
}

void Captures::AfterDraw(LayerRecord* root) {
    if (!requested_)
        return;
    requested_ = false;
    // The built-in layer under GDI buffering holds the frame itself and is saved as it is.
    if (!IsBuiltInLayer(root)) {
        // pending_ stays set on this route, which is what tells Collect to fetch the picture.
        GetFrameImage();
        return;
    }
    const std::wstring path = CaptureFolder + pending_;
    if (SaveImageLayer(root, path.c_str()))
        ThrowErrorMessage(L"Sample", L"capture %s", path.c_str());
    else
        ThrowErrorMessage(L"Sample", L"capture %s failed", path.c_str());
    pending_.clear();
}

void Captures::Collect() {
    if (pending_.empty() || requested_)
        return;
    const std::wstring path = CaptureFolder + pending_;
    // Cleared before the streams are opened, so a failed capture is logged once and does not block
    // later requests.
    pending_.clear();
    StreamHandle* frame = OpenStream(EngineCapture, OpenTemporary);
    // The size is tested before the target is opened, so an empty capture creates no file.
    StreamHandle* file =
        frame && frame->GetSize(frame) > 0 ? OpenStream(path.c_str(), OpenWrite) : nullptr;
    const bool written = file && CopyStream(frame, file);
    CloseStream(file);
    CloseStream(frame);
    if (written)
        ThrowErrorMessage(L"Sample", L"capture %s", path.c_str());
    else
        ThrowErrorMessage(L"Sample", L"capture %s failed", path.c_str());
}
