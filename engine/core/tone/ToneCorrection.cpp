#include "BrackwenImage.h"
#include "layer/LayerRows.h"
#include "tone/HsvConversion.h"

// The shifts are summed in double as the conversions compute (see HsvConversion.cpp).
#pragma GCC push_options
#pragma GCC target("sse2,fpmath=sse")

namespace {

// One pass over the rows, in place; the alpha byte of each pixel stays.
void ShiftRows(uint32_t* const* rows, int32_t width, int32_t height, float dh, float ds, float dv) {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = rows[y];
        if (!row)
            continue;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const HsvColor hsv = RgbToHsv(p);
            const float h = static_cast<float>(static_cast<double>(hsv.h) + dh);
            const float s = static_cast<float>(static_cast<double>(hsv.s) + ds);
            const float v = static_cast<float>(static_cast<double>(hsv.v) + dv);
            row[x] = HsvToRgb(h, s, v) & (p | 0x00FFFFFFu);
        }
    }
}

} // namespace

extern "C" int32_t BRACKWEN_CALL ToneCorrectionLayer(LayerRecord* layer, float hue,
                                                     float saturation, float value) {
    if (!layer)
        return 0;
    try {
        const LayerRowLock lock(layer);
        // Rows that are not 32-bit pixels are left as they are.
        if (lock.Rows())
            ShiftRows(lock.Rows(), lock.Width(), lock.Height(), hue, saturation, value);
    } catch (...) {
        // The pass stops; a lock taken for it has been ended, so the layer stays usable.
    }
    return 0;
}

#pragma GCC pop_options
