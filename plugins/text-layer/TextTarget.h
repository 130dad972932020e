#pragma once

#include "BrackwenLayer.h"

#include <cstdint>
#include <windows.h>
#include <d3d9types.h>

// A text layer's pixels opened for writing, through its base's commands. A lock the script
// holds is written through its rows and left open. Otherwise a base that answers "LockRect"
// (texture layers) has only the rows asked for locked, one that answers "Lock" its whole
// allocated picture; such a lock stays open for the next text command and is given back by
// CloseTextLock. A base without locks (the built-in layer) is written through the row table
// of "GetLineBuffer", whose rows follow one another at one pitch.
class TextTarget {
public:
    // The whole picture.
    explicit TextTarget(LayerRecord* layer);
    // At least the layer's rows [top, bottom), cut to the layer.
    TextTarget(LayerRecord* layer, int32_t top, int32_t bottom);
    TextTarget(const TextTarget&) = delete;
    TextTarget& operator=(const TextTarget&) = delete;

    bool IsOpen() const { return bits_ != nullptr; }
    // No row was asked for inside the layer: nothing was opened, nor needed.
    bool IsEmpty() const { return empty_; }
    uint8_t* Bits() const { return bits_; }
    int32_t Pitch() const { return pitch_; }
    D3DFORMAT Format() const { return format_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The layer row that the target's first row shows.
    int32_t Top() const { return top_; }

    // Sets every pixel of a 32-bit target to colour; false when nothing was written.
    bool Fill(uint32_t colour);

private:
    void Open(int32_t top, int32_t bottom, bool whole);
    bool UseOpenLock(int32_t top, int32_t bottom);
    bool UseHeldLock();
    bool LockRows(int32_t top, int32_t bottom);
    bool LockWhole();
    bool Take(intptr_t bits, int32_t top, bool keep);
    bool OpenRows();
    intptr_t Base(const wchar_t* command, intptr_t a = 0, intptr_t b = 0) const;

    LayerRecord* layer_;
    uint8_t* bits_ = nullptr;
    int32_t pitch_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t top_ = 0;
    bool empty_ = false;
};

// Gives back the lock that text drawing keeps open, if the base still holds it.
void CloseTextLock(LayerRecord* layer);
