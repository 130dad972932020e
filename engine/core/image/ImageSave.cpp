// Layers written as 32-bit BMP files.
#include "BrackwenImage.h"
#include "image/ImageReport.h"
#include "image/LayerBmp.h"
#include "layer/LayerRows.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace {

// Copies the rows of a held layer bottom-up into pixels; rows the layer does not give are zero.
void CopyRowsBottomUp(const LayerRowLock& lock, int32_t width, int32_t height, uint8_t* pixels) {
    uint32_t* const* rows = lock.Rows();
    const size_t rowBytes = static_cast<size_t>(width) * 4u;
    const size_t rowsBytes = static_cast<size_t>(lock.Width() < width ? lock.Width() : width) * 4u;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* to = pixels + static_cast<size_t>(y) * rowBytes;
        const int32_t from = height - 1 - y;
        const uint32_t* row = rows && from < lock.Height() ? rows[from] : nullptr;
        std::memset(to, 0, rowBytes);
        if (row)
            std::memcpy(to, row, rowsBytes);
    }
}

void ReportOtherFormat(const wchar_t* operation) {
    ReportImageFailure(operation, "the layer's pixels are not 32-bit and cannot be saved");
}

bool WriteAll(StreamHandle* stream, const void* bytes, uint32_t size) {
    return stream->Write(stream, bytes, size) == size;
}

bool SaveBmp(LayerRecord* layer, StreamHandle* stream) {
    const int32_t width = LayerGetWidth(layer);
    const int32_t height = LayerGetHeight(layer);
    if (!LayerBmpSizeFits(width, height) || !stream->Write)
        return false;
    uint8_t headers[LayerBmpHeadersSize];
    WriteLayerBmpHeaders(width, height, headers);

    const uint32_t pixelBytes = LayerBmpPixelBytes(width, height);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pixelBytes]);
    if (!pixels)
        return false;
    {
        // Under "Lock" when the layer asks for one; a lock the script holds stays open.
        const LayerRowLock lock(layer);
        if (lock.OtherFormat()) {
            ReportOtherFormat(L"SaveImageLayerToStream");
            return false;
        }
        CopyRowsBottomUp(lock, width, height, pixels.get());
    }

    return WriteAll(stream, headers, 14) && WriteAll(stream, headers + 14, 40) &&
           WriteAll(stream, pixels.get(), pixelBytes);
}

} // namespace

extern "C" int32_t BRACKWEN_CALL SaveImageLayerToStream(LayerRecord* layer, StreamHandle* stream) {
    if (!layer || !stream)
        return 0;
    try {
        return SaveBmp(layer, stream) ? 1 : 0;
    } catch (const std::exception& e) {
        ReportImageFailure(L"SaveImageLayerToStream", e.what());
    } catch (...) {
        ReportImageFailure(L"SaveImageLayerToStream", nullptr);
    }
    return 0;
}

extern "C" int32_t BRACKWEN_CALL SaveImageLayer(LayerRecord* layer, const wchar_t* path) {
    if (!layer || !path)
        return 0;
    try {
        // Checked before the file is opened, which would empty it.
        if (!LayerBmpSizeFits(LayerGetWidth(layer), LayerGetHeight(layer)))
            return 0;
        // Held over the write, so that rows the file cannot take are found before opening the
        // file empties it; the save below uses this lock and leaves it to be ended here.
        const LayerRowLock lock(layer);
        if (lock.OtherFormat()) {
            ReportOtherFormat(L"SaveImageLayer");
            return 0;
        }
        StreamHandle* stream = OpenStream(path, OpenWrite);
        if (!stream)
            return 0;
        const int32_t written = SaveImageLayerToStream(layer, stream);
        CloseStream(stream);
        return written ? 1 : 0;
    } catch (const std::exception& e) {
        ReportImageFailure(L"SaveImageLayer", e.what());
    } catch (...) {
        ReportImageFailure(L"SaveImageLayer", nullptr);
    }
    return 0;
}
