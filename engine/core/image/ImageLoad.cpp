// Image files into layers: the layer's own loader first, else GDI+ into its device context.
#include "BrackwenImage.h"
#include "image/ImageReport.h"
#include "layer/LayerCalls.h"
#include "state/GdiplusRuntime.h"

#include <cwchar>
#include <exception>
#include <initializer_list>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// The extension is looked for over the whole path, directories included, and cut to 7.
constexpr size_t ExtensionLength = 7;

// Compares whole strings, folding only A to Z and only in text, so lowerName must already be lower
// case. The terminator takes part in the comparison: a string that is merely the start of the
// other does not match.
bool SameAscii(const wchar_t* text, const wchar_t* lowerName) {
    for (;; ++text, ++lowerName) {
        wchar_t unit = *text;
        if (unit >= L'A' && unit <= L'Z')
            unit = static_cast<wchar_t>(unit + (L'a' - L'A'));
        if (unit != *lowerName)
            return false;
        if (!unit)
            return true;
    }
}

bool ExtensionIs(const wchar_t* extension, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names)
        if (SameAscii(extension, name))
            return true;
    return false;
}

// Owns a movable global block, the kind CreateStreamOnHGlobal works on; its bytes are reachable
// only through a BlockLock. Copying is barred because two owners would free the block twice.
class GlobalBlock {
public:
    explicit GlobalBlock(SIZE_T size) : block_(GlobalAlloc(GMEM_MOVEABLE, size)) {}
    ~GlobalBlock() {
        if (block_)
            GlobalFree(block_);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    HGLOBAL Handle() const { return block_; }

private:
    HGLOBAL block_;
};

// Keeps the block at a fixed address for as long as the object lives. It must end before the
// GlobalBlock does, and Bytes is null when locking failed.
class BlockLock {
public:
    explicit BlockLock(HGLOBAL block) : block_(block), bytes_(GlobalLock(block)) {}
    ~BlockLock() {
        if (bytes_)
            GlobalUnlock(block_);
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    void* Bytes() const { return bytes_; }

private:
    HGLOBAL block_;
    void* bytes_;
};

// Owns the GDI+ bitmap that Out receives. It has to be destroyed while GDI+ is still running and
// the block it was decoded from still exists.
class DecodedImage {
public:
    ~DecodedImage() {
        if (bitmap_)
            GdipDisposeImage(bitmap_);
    }
    GpBitmap** Out() { return &bitmap_; }
    GpBitmap* Get() const { return bitmap_; }

private:
    GpBitmap* bitmap_ = nullptr;
};

// Reads what the stream holds from its position into block; the count read.
uint32_t ReadInto(StreamHandle* stream, HGLOBAL block, uint32_t size) {
    BlockLock lock(block);
    if (!lock.Bytes())
        return 0;
    return stream->Read(stream, lock.Bytes(), size);
}

bool Decode(HGLOBAL block, uint32_t size, DecodedImage& image) {
    IStream* com = nullptr;
    // The block stays ours: it is freed after the image, which may read it until then.
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &com)) || !com)
        return false;
    ULARGE_INTEGER length;
    length.QuadPart = size;
    // The stream takes its length from the block, which can be larger than what was read, so it is
    // cut to the bytes that really came in.
    bool decoded = SUCCEEDED(com->SetSize(length)) &&
                   GdipCreateBitmapFromStream(com, image.Out()) == Ok && image.Get();
    com->Release();
    return decoded;
}

bool DrawInto(HDC dc, GpBitmap* image, UINT width, UINT height) {
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) != Ok || !graphics)
        return false;
    // The layer was just made for the picture: its pixels, alpha included, are copied.
    GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
    // The size is given in pixels because GDI+ would otherwise scale the picture by the resolution
    // stored in it.
    const bool drawn = GdipDrawImageRectI(graphics, image, 0, 0, static_cast<INT>(width),
                                          static_cast<INT>(height)) == Ok;
    GdipDeleteGraphics(graphics);
    return drawn;
}

// Reads the whole stream into memory, decodes it, then sizes the layer and draws. The layer is not
// touched until decoding has succeeded and the size is known to be usable, so a bad file leaves
// its old picture in place.
bool LoadFromStream(LayerRecord* layer, StreamHandle* stream) {
    if (!stream->GetSize || !stream->Read || !layer->Create)
        return false;
    const int64_t total = stream->GetSize(stream);
    // Read takes a 32-bit count, so a longer stream is refused rather than cut.
    if (total <= 0 || total > 0xFFFFFFFFll)
        return false;
    const uint32_t size = static_cast<uint32_t>(total);

    GlobalBlock block(size);
    if (!block.Handle())
        return false;
    const uint32_t read = ReadInto(stream, block.Handle(), size);
    // A short read is accepted and only those bytes are decoded; a count above the request cannot
    // be a real length.
    if (read == 0 || read > size)
        return false;

    // Held until the decoded image is gone.
    GdiplusUse gdiplus;
    // Declared after the block and the GDI+ hold, so it is destroyed before both on every return.
    DecodedImage image;
    if (!Decode(block.Handle(), read, image))
        return false;
    UINT width = 0, height = 0;
    if (GdipGetImageWidth(image.Get(), &width) != Ok ||
        GdipGetImageHeight(image.Get(), &height) != Ok || width == 0 || height == 0 ||
        width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;

    layer->Create(layer, static_cast<int32_t>(width), static_cast<int32_t>(height));
    const intptr_t dc = LayerInvoke(layer, LAYER_COMMAND_GET_DC);
    if (dc) {
        const bool drawn = DrawInto(reinterpret_cast<HDC>(dc), image.Get(), width, height);
        // Given back before the result is looked at, so a failed drawing does not keep the
        // context.
        LayerInvoke(layer, LAYER_COMMAND_DELETE_DC, dc);
        return drawn;
    }
    // No device context: the layer may decode the bytes itself.
    BlockLock lock(block.Handle());
    // The bytes go with their count in place of the path and flag used in LoadImageLayer. The lock
    // ends on return and the block is freed after it, so the pointer is good only during the call.
    if (lock.Bytes())
        LayerInvoke(layer, LAYER_COMMAND_SET_IMAGE, reinterpret_cast<intptr_t>(lock.Bytes()),
                    static_cast<intptr_t>(read));
    return true;
}

} // namespace

// Exceptions are reported and turned into 0 here, so that none crosses the C interface.
extern "C" int32_t BRACKWEN_CALL LoadImageLayerFromStream(LayerRecord* layer,
                                                          StreamHandle* stream) {
    if (!layer || !stream)
        return 0;
    try {
        return LoadFromStream(layer, stream) ? 1 : 0;
    } catch (const std::exception& e) {
        ReportImageFailure(L"LoadImageLayerFromStream", e.what());
    } catch (...) {
        ReportImageFailure(L"LoadImageLayerFromStream", nullptr);
    }
    return 0;
}

// Tries the layer's own loader, then GDI+ for four still-picture extensions. The result is nonzero
// on success.
extern "C" int32_t BRACKWEN_CALL LoadImageLayer(LayerRecord* layer, const wchar_t* path) {
    if (!layer || !path)
        return 0;
    try {
        const wchar_t* dot = wcsrchr(path, L'.');
        wchar_t extension[ExtensionLength + 1] = {};
        // At most 7 characters go into a zeroed array of 8, so the terminator survives. With
        // "C:\pics.old\cat" the result is ".old\ca", which matches no name.
        if (dot)
            wcsncpy(extension, dot, ExtensionLength);

        // For video the layer's answer is final: GDI+ is not tried after it.
        if (ExtensionIs(extension, {L".mpg", L".avi"}))
            return static_cast<int32_t>(
                LayerInvoke(layer, LAYER_COMMAND_SET_IMAGE, reinterpret_cast<intptr_t>(path), 1));
        if (LayerInvoke(layer, LAYER_COMMAND_SET_IMAGE, reinterpret_cast<intptr_t>(path), 0))
            return 1;
        if (!ExtensionIs(extension, {L".bmp", L".png", L".jpg", L".tga"}))
            return 0;
        StreamHandle* stream = OpenStream(path, OpenRead);
        if (!stream)
            return 0;
        // This call catches its own exceptions, so the stream is closed after a failed load too.
        const int32_t loaded = LoadImageLayerFromStream(layer, stream);
        CloseStream(stream);
        return loaded ? 1 : 0;
    } catch (const std::exception& e) {
        ReportImageFailure(L"LoadImageLayer", e.what());
    } catch (...) {
        ReportImageFailure(L"LoadImageLayer", nullptr);
    }
    return 0;
}
