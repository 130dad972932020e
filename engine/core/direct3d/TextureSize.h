#pragma once

#include <cstdint>

namespace d3d9 {

// The root layer's texture for a frame: per axis the smallest power of two not below the
// frame size and never below 2048, halved down to the device's maximum; both sides the
// larger one on a device that allows only square textures (and then within both maxima).
// False for a maximum of 0.
bool RootTextureSize(int32_t frameWidth, int32_t frameHeight, uint32_t maxWidth, uint32_t maxHeight,
                     bool nonSquare, uint32_t& width, uint32_t& height);

} // namespace d3d9
