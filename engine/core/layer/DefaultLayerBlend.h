#pragma once

#include "cpu/VectorKernel.h"

#include <cstdint>

// The pixel work of the built-in layer's Draw, apart from GDI so it can be measured alone.

struct BlitRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Cuts a stretch blit of from (in a source of sourceWidth x sourceHeight) onto to (in a
// destination of destinationWidth x destinationHeight) to the part whose pixels lie inside
// both, keeping the scale. Widths and heights must be positive. False when nothing is left.
bool ClipBlit(BlitRect& to, BlitRect& from, int32_t destinationWidth, int32_t destinationHeight,
              int32_t sourceWidth, int32_t sourceHeight);

struct RuleMaskSurfaces {
    uint32_t* const* sourceRows;
    int32_t sourceWidth;
    int32_t sourceHeight;
    uint32_t* const* maskRows;
    int32_t maskWidth;
    int32_t maskHeight;
    uint32_t* const* destinationRows;
    int32_t destinationWidth;
    int32_t destinationHeight;
};

// The rule blend: destination pixels whose mask blue level lies below the threshold swept
// by alpha take the source, with an edge 32 levels wide; the destination keeps its alpha
// byte. Unscaled, source pixel (x - dx, y - dy) onto destination (x, y) within the
// destination rectangle. False, changing nothing, when a row table is missing or the mask's
// size is not the source's.
bool RuleMaskBlend(const RuleMaskSurfaces& surfaces, uint8_t alpha, int32_t dx, int32_t dy,
                   int32_t dw, int32_t dh);

// How RuleMaskBlend computes its rows from now on: a pixel at a time, four in SSE2 lanes or
// eight in AVX2 lanes. False, and nothing changed, when the processor lacks the kernel.
bool SelectRuleMaskKernel(VectorKernel kernel);
