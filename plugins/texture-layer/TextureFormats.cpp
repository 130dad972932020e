/*
 * Describes pixel formats to the rest of the layer code, giving the packed words with which a
 * colour or only its alpha is filled, the size of a pixel, and whether a pixel is a plain 32-bit
 * ARGB word.
 */
#include "TextureFormats.h"

namespace d3d9 {

FillWords FillWordsFor(D3DFORMAT format, D3DCOLOR argb) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t p = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // One pixel per word. An alpha-only fill with 0x80000000 turns 0xFF112233 into 0x00112233
        // OR 0x80000000 = 0x80112233.
        return {argb, 0x00FFFFFFu, argb & 0xFF000000u};
    case D3DFMT_R5G6B5:
        // The low bits of each channel are dropped, and the pixel is doubled to fill the word:
        // pure red gives 31 << 11 = 0xF800 and the word 0xF800F800.
        p = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        return {p | p << 16, 0xFFFFFFFFu, 0};
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // Alpha has a single bit here, so it is cut at the middle: 127 becomes 0 and 128 becomes
        // 1.
        p = (a > 127 ? 1u : 0u) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        return {p | p << 16, 0x7FFF7FFFu, (p | p << 16) & 0x80008000u};
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        p = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        return {p | p << 16, 0x0FFF0FFFu, (p | p << 16) & 0xF000F000u};
    default:
        return {0, 0, 0};
    }
}

uint32_t BytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_G16R16:
    case D3DFMT_R32F:
    case D3DFMT_G16R16F:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_R16F:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
    case D3DFMT_R3G3B2:
    case D3DFMT_A4L4:
        return 1;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 0;
    }
}

bool IsPixel32(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

} // namespace d3d9
