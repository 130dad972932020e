#pragma once

#include "BrackwenLayer.h"

#include <cstdint>
#include <windows.h>
#include <d3d9types.h>

// A text layer's pixels opened for writing, through the layer's own commands: "Lock" where
// the base answers it (texture layers: the whole allocated texture), else the row table of
// "GetLineBuffer" (the built-in layer, whose rows follow one another at one pitch).
class TextTarget {
public:
    explicit TextTarget(LayerRecord* layer);
    ~TextTarget();
    TextTarget(const TextTarget&) = delete;
    TextTarget& operator=(const TextTarget&) = delete;

    bool IsOpen() const { return bits_ != nullptr; }
    uint8_t* Bits() const { return bits_; }
    int32_t Pitch() const { return pitch_; }
    D3DFORMAT Format() const { return format_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // Sets every pixel of a 32-bit target to colour; false when nothing was written.
    bool Fill(uint32_t colour);

private:
    bool OpenRows();

    LayerRecord* layer_;
    // A lock taken here, given back by the destructor.
    bool locked_ = false;
    uint8_t* bits_ = nullptr;
    int32_t pitch_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
