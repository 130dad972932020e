#pragma once

// Comparing the pixels of the sample game's captures with its pictures.

#include "SampleArt.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>

inline int Channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Each of red, green and blue within tolerance of the expected colour.
inline ::testing::AssertionResult Near(uint32_t pixel, sample_art::Rgba expected, int tolerance) {
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    if (std::abs(r - expected.r) <= tolerance && std::abs(g - expected.g) <= tolerance &&
        std::abs(b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << r << ", " << g << ", " << b << ") instead of (" << int(expected.r)
           << ", " << int(expected.g) << ", " << int(expected.b) << ")";
}
