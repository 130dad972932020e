#pragma once

// Where the overlay's text landed on a layer: the rows that hold anything but the
// background. The glyphs' own pixels are the fonts' business, not the overlay's.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Rows 0 to height - 1 of a picture read through pixel(x, y).
template <typename Pixel>
std::vector<bool> InkRows(Pixel pixel, int width, int height, uint32_t background) {
    std::vector<bool> rows(height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width && !rows[y]; ++x)
            rows[y] = pixel(x, y) != background;
    return rows;
}

inline bool AnyIn(const std::vector<bool>& rows, int from, int to) {
    for (int y = from; y < to && y < static_cast<int>(rows.size()); ++y)
        if (rows[y])
            return true;
    return false;
}

// The status line at the top, the seven memory lines from 46 on, nothing else.
inline void ExpectStatusLineAndMemoryBlock(const std::vector<bool>& rows) {
    EXPECT_FALSE(AnyIn(rows, 0, 10));
    EXPECT_TRUE(AnyIn(rows, 10, 28));
    // The gap the status line leaves before the memory block at 46.
    EXPECT_FALSE(AnyIn(rows, 32, 46));
    EXPECT_TRUE(AnyIn(rows, 46, 64));
    EXPECT_TRUE(AnyIn(rows, 46 + 6 * 18, 46 + 7 * 18));
    EXPECT_FALSE(AnyIn(rows, 46 + 7 * 18 + 4, static_cast<int>(rows.size())));
}
