/*
 * Finds writable memory for a layer's pixels by trying sources in order: the lock an earlier text
 * command left open, a lock the base already holds, a new lock of some rows or the whole picture,
 * and last the bare row table. A new lock is recorded in the layer's TextLayerLock and outlives
 * the TextTarget, so the next target can reuse it until CloseTextLock ends it. Whichever source
 * answers fills the same members, with top_ giving the layer row that bits_ starts at. When all of
 * them fail, bits_ stays null.
 */
#include "TextTarget.h"

#include "TextLayerBlock.h"

#include <algorithm>
#include <climits>

namespace {

intptr_t BaseInvoke(LayerRecord* layer, const wchar_t* command, intptr_t a = 0, intptr_t b = 0) {
    // Without a baseInvoke the answer is 0, which reads like a refused command, so Open moves on
    // to its next source.
    const LayerInvokeFunction invoke = TextLayerExtensionOf(layer)->baseInvoke;
    return invoke ? invoke(layer, command, a, b) : 0;
}

// The size of the lock the base has open; 0 x 0 without one.
void LockSize(LayerRecord* layer, int32_t& width, int32_t& height) {
    // The command's result is not looked at: a base that does not answer leaves these zeros, and
    // BaseHoldsALock takes them for no lock.
    width = height = 0;
    BaseInvoke(layer, LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&width),
               reinterpret_cast<intptr_t>(&height));
}

bool BaseHoldsALock(LayerRecord* layer) {
    int32_t width = 0, height = 0;
    LockSize(layer, width, height);
    return width > 0 && height > 0;
}

int32_t Size(LayerRecord* layer, LayerGetIntFunction LayerRecord::*slot) {
    return layer->*slot ? (layer->*slot)(layer) : 0;
}

} // namespace

TextTarget::TextTarget(LayerRecord* layer) : layer_(layer) {
    // No partial lock reaches up to INT32_MIN, so an open lock is reused here only if it is marked
    // whole.
    Open(INT32_MIN, INT32_MAX, true);
}

TextTarget::TextTarget(LayerRecord* layer, int32_t top, int32_t bottom) : layer_(layer) {
    // A layer without pixels has nothing to open; one whose rows are all elsewhere needs none.
    const int32_t height = Size(layer_, &LayerRecord::GetHeight);
    // IsOpen and IsEmpty then both answer false, which sets this case apart from rows that miss
    // the layer.
    if (height <= 0 || Size(layer_, &LayerRecord::GetWidth) <= 0)
        return;
    // With a height of 100, rows [-5, 20) become [0, 20), while [120, 140) becomes [120, 100) and
    // counts as empty.
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
    empty_ = top >= bottom;
    if (!empty_)
        Open(top, bottom, false);
}

intptr_t TextTarget::Base(const wchar_t* command, intptr_t a, intptr_t b) const {
    return BaseInvoke(layer_, command, a, b);
}

void TextTarget::Open(int32_t top, int32_t bottom, bool whole) {
    if (UseOpenLock(top, bottom))
        return;
    // Has to come before UseHeldLock, which would otherwise find text drawing's own too small
    // lock, take it for the script's and set top_ to 0.
    CloseTextLock(layer_);
    if (UseHeldLock())
        return;
    if (!whole && LockRows(top, bottom))
        return;
    if (LockWhole())
        return;
    OpenRows();
}

bool TextTarget::UseOpenLock(int32_t top, int32_t bottom) {
    TextLayerLock& lock = TextLayerLockOf(layer_);
    if (!lock.open)
        return false;
    // Only the base's Create ends it behind the text layer's back: then it is gone.
    if (!BaseHoldsALock(layer_)) {
        lock = TextLayerLock();
        return false;
    }
    // A lock of rows [10, 50) serves a request for [20, 40) but not one for [5, 40).
    if (!lock.whole && (top < lock.top || bottom > lock.bottom))
        return false;
    bits_ = lock.bits;
    pitch_ = lock.pitch;
    format_ = static_cast<D3DFORMAT>(lock.format);
    width_ = lock.width;
    height_ = lock.bottom - lock.top;
    top_ = lock.top;
    return true;
}

bool TextTarget::UseHeldLock() {
    if (!BaseHoldsALock(layer_))
        return false;
    // The script's lock is written through its rows and stays the script's; asking for it
    // again would only be refused.
    int32_t pitch = 0, format = 0;
    const auto rows = reinterpret_cast<uint8_t* const*>(Base(LAYER_COMMAND_GET_LINE_BUFFER,
                                                             reinterpret_cast<intptr_t>(&pitch),
                                                             reinterpret_cast<intptr_t>(&format)));
    if (!rows || !rows[0])
        return false;
    // Nothing is recorded in TextLayerLock on this path, so CloseTextLock will not end the
    // script's lock.
    LockSize(layer_, width_, height_);
    bits_ = rows[0];
    pitch_ = pitch;
    format_ = static_cast<D3DFORMAT>(format);
    top_ = 0;
    return true;
}

bool TextTarget::LockRows(int32_t top, int32_t bottom) {
    const RECT rows = {0, top, Size(layer_, &LayerRecord::GetWidth), bottom};
    int32_t pitch = 0;
    const intptr_t bits = Base(LAYER_COMMAND_LOCK_RECT, reinterpret_cast<intptr_t>(&rows),
                               reinterpret_cast<intptr_t>(&pitch));
    if (!bits)
        return false;
    int32_t format = 0;
    Base(LAYER_COMMAND_GET_LINE_BUFFER, reinterpret_cast<intptr_t>(&pitch),
         reinterpret_cast<intptr_t>(&format));
    // Set before Take, which copies both into the layer's lock record.
    pitch_ = pitch;
    format_ = static_cast<D3DFORMAT>(format);
    return Take(bits, top, false);
}

bool TextTarget::LockWhole() {
    int32_t pitch = 0, format = 0;
    const intptr_t bits = Base(LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
                               reinterpret_cast<intptr_t>(&format));
    if (!bits)
        return false;
    pitch_ = pitch;
    format_ = static_cast<D3DFORMAT>(format);
    return Take(bits, 0, true);
}

bool TextTarget::Take(intptr_t bits, int32_t top, bool whole) {
    LockSize(layer_, width_, height_);
    bits_ = reinterpret_cast<uint8_t*>(bits);
    top_ = top;
    // A lock of 30 rows from row 10 is kept as top 10 and bottom 40; UseOpenLock gets the height
    // back from the difference.
    TextLayerLockOf(layer_) = {true,   bits_, pitch_,        static_cast<int32_t>(format_),
                               width_, top,   top + height_, whole};
    return true;
}

bool TextTarget::OpenRows() {
    uint8_t** rows = reinterpret_cast<uint8_t**>(Base(LAYER_COMMAND_GET_LINE_BUFFER));
    const int32_t width = Size(layer_, &LayerRecord::GetWidth);
    const int32_t height = Size(layer_, &LayerRecord::GetHeight);
    if (!rows || !rows[0] || width <= 0 || height <= 0)
        return false;
    // The rasteriser needs one pitch; a table whose rows are placed otherwise is not drawn on.
    const ptrdiff_t pitch = height > 1 ? rows[1] - rows[0] : static_cast<ptrdiff_t>(width) * 4;
    // Also turns away a bottom-up table, whose pitch is negative.
    if (pitch < static_cast<ptrdiff_t>(width) * 4 || pitch > INT32_MAX)
        return false;
    for (int32_t i = 1; i < height; ++i) {
        if (rows[i] != rows[0] + i * pitch)
            return false;
    }
    // GDI may still be writing into a DIB section.
    GdiFlush();
    bits_ = rows[0];
    pitch_ = static_cast<int32_t>(pitch);
    format_ = D3DFMT_A8R8G8B8;
    width_ = width;
    height_ = height;
    top_ = 0;
    return true;
}

bool TextTarget::Fill(uint32_t colour) {
    // A pitch of 40 bytes holds 10 pixels, so a width of 11 is refused before a row could run into
    // the next.
    if (!bits_ || width_ <= 0 || height_ <= 0 || pitch_ / 4 < width_)
        return false;
    if (format_ != D3DFMT_A8R8G8B8 && format_ != D3DFMT_X8R8G8B8)
        return false;
    for (int32_t y = 0; y < height_; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(y) * pitch_);
        for (int32_t x = 0; x < width_; ++x)
            row[x] = colour;
    }
    return true;
}

void CloseTextLock(LayerRecord* layer) {
    TextLayerLock& lock = TextLayerLockOf(layer);
    if (!lock.open)
        return;
    lock = TextLayerLock();
    if (BaseHoldsALock(layer))
        BaseInvoke(layer, LAYER_COMMAND_UNLOCK);
}
