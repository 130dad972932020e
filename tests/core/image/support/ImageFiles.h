// Encoded pictures for the image tests, made with GDI+ from known pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

// 0xAARRGGBB pixels, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A picture whose columns cycle through a few opaque colours.
Picture Stripes(int width, int height);
// Left half one colour, right half another: survives lossy encoding near each half's centre.
Picture Halves(int width, int height, uint32_t left, uint32_t right);

// The picture encoded by GDI+ for a MIME type ("image/png", "image/bmp", "image/jpeg").
std::vector<uint8_t> Encode(const Picture& picture, const wchar_t* mimeType);

// A 16-bit BMP (five bits a channel, no alpha), which D3DX describes as X1R5G5B5.
std::vector<uint8_t> Bmp16(int width, int height, uint16_t (*pixel)(int x, int y));

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::wstring& path);

} // namespace imagetest
