#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pixels of a 32-bit BMP file, top row first, as 0xAARRGGBB.
struct BmpPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool ReadBmp(const std::wstring& path, BmpPicture& picture);
