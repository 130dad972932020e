#pragma once

#include <cstdint>
#include <vector>

// A PNG file of 8-bit RGB (alpha false) or RGBA pixels, given top row first as R, G, B, A
// bytes, compressed with deflate's fixed codes.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba, bool alpha);
