#pragma once

#include <cstdint>
#include <vector>
#include <windows.h>

// The shape a stencil transition (types 1 to 8) cuts out of a width × height frame at a
// phase: columns or rows that open one after another, two bands at the edges or one in the
// middle. Rectangles are offset by (x, y); empty ones are left out, and none reaches past
// the frame. Any other type has no shape.
void TransitionShapeRects(int32_t type, int32_t width, int32_t height, int32_t phase, int32_t x,
                          int32_t y, std::vector<RECT>& rects);

// Whether the old scene stays inside the shape (bands) rather than outside it (strips).
bool TransitionKeepsInsideShape(int32_t type);
