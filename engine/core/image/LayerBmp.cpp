/*
 * Builds the BMP headers byte by byte and does the size arithmetic. LayerBmpSizeFits must have
 * passed first, since the other two functions multiply and add in 32 bits unchecked.
 */
#include "image/LayerBmp.h"

#include <windows.h>

static_assert(sizeof(BITMAPFILEHEADER) == 14, "BMP file header");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BMP information header");
static_assert(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) == LayerBmpHeadersSize,
              "BMP headers");

namespace {

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Low byte first, as BMP requires, at any alignment: 54 is stored as hex 36 00 00 00.
void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

} // namespace

bool LayerBmpSizeFits(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return false;
    // Widened before multiplying: 32768 x 32768 x 4 is 2^32, which would wrap to 0 in 32 bits and
    // pass the test.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    return bytes <= 0xFFFFFFFFull - LayerBmpHeadersSize;
}

uint32_t LayerBmpPixelBytes(int32_t width, int32_t height) {
    return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
}

void WriteLayerBmpHeaders(int32_t width, int32_t height, uint8_t (&headers)[LayerBmpHeadersSize]) {
    // Fields not written below stay 0, among them the image size, which BI_RGB allows.
    for (uint8_t& byte : headers)
        byte = 0;
    uint8_t* const file = headers;
    file[0] = 'B';
    file[1] = 'M';
    Put32(file + 2, LayerBmpHeadersSize + LayerBmpPixelBytes(width, height));
    Put32(file + 10, LayerBmpHeadersSize);

    uint8_t* const info = headers + sizeof(BITMAPFILEHEADER);
    Put32(info + 0, sizeof(BITMAPINFOHEADER));
    Put32(info + 4, static_cast<uint32_t>(width));
    // Positive: the rows are stored bottom-up.
    Put32(info + 8, static_cast<uint32_t>(height));
    Put16(info + 12, 1);
    Put16(info + 14, 32);
    Put32(info + 16, BI_RGB);
}
