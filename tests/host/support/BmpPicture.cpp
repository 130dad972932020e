/*
 * Loads a whole 32-bit BMP into memory, checks its headers and size, and stores the pixels top row
 * first; the picture is written only after the checks pass, so a rejected file leaves it
 * unchanged.
 */
#include "BmpPicture.h"

#include <cstdio>
#include <windows.h>

bool ReadBmp(const std::wstring& path, BmpPicture& picture) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(file);
    // Little-endian read that gives 0 past the end of the file.
    auto u32 = [&](size_t at) {
        return at + 4 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                            static_cast<uint32_t>(bytes[at + 3]) << 24
                                      : 0u;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || (u32(28) & 0xFFFF) != 32)
        return false;
    const uint32_t offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int rawHeight = static_cast<int>(u32(22));
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    // The sum is taken in 64 bits, so large dimensions cannot wrap past the size check.
    if (width <= 0 || height <= 0 ||
        offset + static_cast<uint64_t>(width) * height * 4 > bytes.size())
        return false;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with 720 rows, y = 0 reads row
        // 719.
        const int row = rawHeight > 0 ? height - 1 - y : y;
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] =
                u32(offset + (static_cast<size_t>(row) * width + x) * 4);
    }
    return true;
}
