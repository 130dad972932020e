#pragma once

#include "cpu/VectorKernel.h"

#include <cstdint>

// Shifts hue (degrees), saturation and value of each pixel 0xAARRGGBB in place, through the
// HSV conversions; the alpha byte stays. Null rows are left out. Every kernel gives the same
// pixels for every input.
void ShiftTone(uint32_t* const* rows, int32_t width, int32_t height, float hue, float saturation,
               float value);

// Which kernel ShiftTone uses from now on: a pixel at a time, or four in AVX2 lanes (any other
// choice, and Automatic without AVX2, is the pixel at a time). False, and nothing changed,
// when the processor lacks the kernel.
bool SelectToneKernel(VectorKernel kernel);
