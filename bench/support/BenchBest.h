#pragma once

// The best of several timed runs, and a picture that no codec or pass can take a short way
// through.

#include "BenchClock.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The shortest of `rounds` runs of work, in milliseconds.
template <typename Work> double BenchBestMs(int rounds, Work work) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const double start = BenchNowMs();
        work();
        best = std::min(best, BenchNowMs() - start);
    }
    return best;
}

// 0xAARRGGBB pixels, rows top first: every hue, saturation and value of the frame.
inline std::vector<uint32_t> BenchGradient(int width, int height) {
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | ((x * 255 / width) << 16) | ((y * 255 / height) << 8) |
                             ((x ^ y) & 0xFF));
    return pixels;
}
