#pragma once

#include <cstdint>

// The working shape of a blit: a rectangle (right and bottom exclusive) inside rows of `pitch`
// bytes starting at `bits`. Used for the glyph bitmap and for the target.
struct PixelBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t pitch;
    uint8_t* bits;
};
