#pragma once

#include <cstdint>

// A colour as hue (degrees, not brought into a range), saturation and value (0 to 1).
struct HsvColor {
    float h;
    float s;
    float v;
};

// The alpha byte of the pixel 0xAARRGGBB is ignored.
HsvColor RgbToHsv(uint32_t pixel);
// Any hue, saturation and value; the result is opaque.
uint32_t HsvToRgb(float h, float s, float v);
