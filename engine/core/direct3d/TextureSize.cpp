#include "direct3d/TextureSize.h"

namespace d3d9 {

namespace {

constexpr uint32_t Smallest = 2048;

// Doubling stops at the maximum, so no frame size can make it overflow or run forever.
uint32_t AxisSize(int32_t frame, uint32_t maximum) {
    const uint64_t wanted =
        frame > static_cast<int32_t>(Smallest) ? static_cast<uint64_t>(frame) : Smallest;
    uint64_t size = 1;
    while (size < wanted && size * 2 <= maximum)
        size *= 2;
    return static_cast<uint32_t>(size);
}

} // namespace

bool RootTextureSize(int32_t frameWidth, int32_t frameHeight, uint32_t maxWidth, uint32_t maxHeight,
                     bool nonSquare, uint32_t& width, uint32_t& height) {
    if (maxWidth == 0 || maxHeight == 0)
        return false;
    width = AxisSize(frameWidth, maxWidth);
    height = AxisSize(frameHeight, maxHeight);
    if (!nonSquare) {
        uint32_t side = width > height ? width : height;
        while (side > maxWidth || side > maxHeight)
            side /= 2;
        width = height = side;
    }
    return true;
}

} // namespace d3d9
