#pragma once

#include <cstdint>
#include <d3d9.h>

namespace d3d9 {

// The 32-bit words a fill writes for a format: word for a fill, and (word AND keep) OR set
// for an alpha-only fill. 16-bit formats carry two pixels per word.
struct FillWords {
    uint32_t word;
    uint32_t keep;
    uint32_t set;
};

FillWords FillWordsFor(D3DFORMAT format, D3DCOLOR argb);

// Bytes of one pixel; 0 for formats that are not plain pixel arrays (compressed, unknown).
uint32_t BytesPerPixel(D3DFORMAT format);

// A8R8G8B8 or X8R8G8B8: the formats whose pixels are the layer system's 0xAARRGGBB words.
bool IsPixel32(D3DFORMAT format);

} // namespace d3d9
