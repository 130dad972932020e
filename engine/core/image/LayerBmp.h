#pragma once

#include <cstdint>

// The 32-bit BMP a layer is saved as: a 14-byte file header, a 40-byte BITMAPINFOHEADER and
// the rows bottom-up, four bytes per pixel, copied as the layer keeps them.
constexpr uint32_t LayerBmpHeadersSize = 54;

// Whether a layer of this size can be written: both sides positive and the file size within
// its 32-bit field.
bool LayerBmpSizeFits(int32_t width, int32_t height);
// The pixel bytes of a layer that fits.
uint32_t LayerBmpPixelBytes(int32_t width, int32_t height);
// Both headers, for a layer that fits.
void WriteLayerBmpHeaders(int32_t width, int32_t height, uint8_t (&headers)[LayerBmpHeadersSize]);
