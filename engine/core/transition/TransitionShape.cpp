#include "transition/TransitionShape.h"

#include <algorithm>

namespace {

// Strips of 'size' pixels across an axis of 'length' pixels; they open one pixel per step,
// strip i starting i steps after strip 0, and are all open at the phase's end. From the
// far side the strips are counted from the end of the axis and open towards its start.
// Each opened span [first, last) goes to 'add'.
template <typename Add>
void OpenStrips(int32_t length, int32_t size, bool fromFarSide, int32_t phase, Add add) {
    const int64_t count = (int64_t{length} + size + 1) / size;
    const int64_t steps = ((count + size) * phase) / 256;
    for (int64_t i = 0; i < count && i < steps; ++i) {
        const int64_t open = std::min<int64_t>(steps - i, size);
        int64_t first, last;
        if (fromFarSide) {
            last = length - size * i;
            first = last - open;
        } else {
            first = size * i;
            last = first + open;
        }
        // The last strip may reach past the frame: it is cut at the frame's edge, and a
        // strip wholly outside opens nothing.
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, length);
        if (first < last)
            add(static_cast<int32_t>(first), static_cast<int32_t>(last));
    }
}

void Add(std::vector<RECT>& rects, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left < right && top < bottom)
        rects.push_back({left, top, right, bottom});
}

} // namespace

bool TransitionKeepsInsideShape(int32_t type) {
    return type >= 5 && type <= 8;
}

void TransitionShapeRects(int32_t type, int32_t width, int32_t height, int32_t phase, int32_t x,
                          int32_t y, std::vector<RECT>& rects) {
    rects.clear();
    const int32_t W = std::max(width, 0);
    const int32_t H = std::max(height, 0);
    const int32_t p = std::clamp(phase, 0, 256);
    const int32_t remaining = std::max(255 - p, 0);
    switch (type) {
    case 1:
    case 2:
        OpenStrips(W, 32, type == 2, p,
                   [&](int32_t first, int32_t last) { Add(rects, x + first, y, x + last, y + H); });
        break;
    case 3:
    case 4:
        OpenStrips(H, 64, type == 4, p,
                   [&](int32_t first, int32_t last) { Add(rects, x, y + first, x + W, y + last); });
        break;
    case 5: {
        const int32_t b = static_cast<int32_t>((int64_t{W / 2} * remaining) / 256);
        Add(rects, x, y, x + b, y + H);
        Add(rects, x + W - b, y, x + W, y + H);
        break;
    }
    case 6: {
        const int32_t b = static_cast<int32_t>((int64_t{H / 2} * remaining) / 256);
        Add(rects, x, y, x + W, y + b);
        Add(rects, x, y + H - b, x + W, y + H);
        break;
    }
    case 7: {
        const int32_t b = static_cast<int32_t>((int64_t{W} * remaining) / 256);
        Add(rects, x + (W - b) / 2, y, x + (W - b) / 2 + b, y + H);
        break;
    }
    case 8: {
        const int32_t b = static_cast<int32_t>((int64_t{H} * remaining) / 256);
        Add(rects, x, y + (H - b) / 2, x + W, y + (H - b) / 2 + b);
        break;
    }
    default:
        break;
    }
}
