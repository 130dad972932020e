#pragma once

#include "layer/LayerCalls.h"

#include <d3d9types.h>

// A layer's rows as 32-bit pixels. A texture layer reports its pitch and pixel format through
// the out-arguments of "GetLineBuffer"; the built-in layer leaves them as they were and is
// always 32-bit. Rows in any other format are not words and must not be read as such.
struct LayerRows {
    uint32_t* const* rows = nullptr;
    bool otherFormat = false; // the layer reported a format that is not 32-bit
};

inline LayerRows LayerGetRows(LayerRecord* layer) {
    int32_t pitch = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    LayerRows result;
    auto rows = reinterpret_cast<uint32_t* const*>(
        LayerInvoke(layer, LAYER_COMMAND_GET_LINE_BUFFER, reinterpret_cast<intptr_t>(&pitch),
                    reinterpret_cast<intptr_t>(&format)));
    result.otherFormat =
        format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8;
    if (!result.otherFormat)
        result.rows = rows;
    return result;
}

// Holds a layer's rows for one pass. A lock already open (the script's) is used and left open,
// since ending it would end the script's; otherwise the layer is locked here, if it locks, and
// unlocked at the end. Width and height are the layer's, cut to the lock's size when the layer
// reports one: its row table has no more rows than that.
class LayerRowLock {
public:
    explicit LayerRowLock(LayerRecord* layer)
        : layer_(layer), width_(LayerGetWidth(layer)), height_(LayerGetHeight(layer)) {
        if (!LockSize(nullptr, nullptr)) {
            int32_t pitch = 0;
            D3DFORMAT format = D3DFMT_UNKNOWN;
            locked_ = LayerInvoke(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
                                  reinterpret_cast<intptr_t>(&format)) != 0;
        }
        // A failure past the lock ends it here: the destructor of an unfinished object won't.
        try {
            int32_t w = 0, h = 0;
            if (LockSize(&w, &h)) {
                width_ = w < width_ ? w : width_;
                height_ = h < height_ ? h : height_;
            }
            rows_ = LayerGetRows(layer);
        } catch (...) {
            Unlock();
            throw;
        }
    }
    ~LayerRowLock() { Unlock(); }
    LayerRowLock(const LayerRowLock&) = delete;
    LayerRowLock& operator=(const LayerRowLock&) = delete;

    uint32_t* const* Rows() const { return rows_.rows; }
    bool OtherFormat() const { return rows_.otherFormat; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    void Unlock() {
        if (!locked_)
            return;
        locked_ = false;
        try {
            LayerInvoke(layer_, LAYER_COMMAND_UNLOCK);
        } catch (...) {
        }
    }

    // True while the layer reports an open lock of some size ("GetLockSize" answers 0 outside
    // a lock on texture layers, and the built-in layer answers 0 to it as to any unknown name).
    bool LockSize(int32_t* width, int32_t* height) const {
        int32_t w = 0, h = 0;
        const bool open =
            LayerInvoke(layer_, LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                        reinterpret_cast<intptr_t>(&h)) != 0 &&
            w > 0 && h > 0;
        if (open && width)
            *width = w;
        if (open && height)
            *height = h;
        return open;
    }

    LayerRecord* layer_;
    int32_t width_;
    int32_t height_;
    bool locked_ = false;
    LayerRows rows_;
};
