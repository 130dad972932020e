#include "BrackwenImage.h"
#include "layer/LayerCalls.h"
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
    bool locked = false;
    try {
        const int32_t width = LayerGetWidth(layer);
        const int32_t height = LayerGetHeight(layer);
        int32_t pitch = 0, format = 0;
        locked = LayerInvoke(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch),
                             reinterpret_cast<intptr_t>(&format)) != 0;
        auto rows =
            reinterpret_cast<uint32_t* const*>(LayerInvoke(layer, LAYER_COMMAND_GET_LINE_BUFFER));
        if (rows)
            ShiftRows(rows, width, height, hue, saturation, value);
    } catch (...) {
        // The pass stops; a locked layer is still unlocked below, so it stays usable.
    }
    if (locked) {
        try {
            LayerInvoke(layer, LAYER_COMMAND_UNLOCK);
        } catch (...) {
        }
    }
    return 0;
}

#pragma GCC pop_options
