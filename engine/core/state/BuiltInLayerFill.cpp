#include "state/BuiltInLayerFill.h"

#include "layer/DefaultLayer.h"
#include "layer/LayerCalls.h"

#include <emmintrin.h>
#include <windows.h>

namespace {

// The brush's channel premultiplied, and a destination byte kept by 255 - alpha, rounded.
uint32_t Scaled(uint32_t value, uint32_t factor) {
    return (value * factor + 127) / 255;
}

} // namespace

__attribute__((target("sse2"))) void FillPixelsOver(uint32_t* pixels, int32_t count,
                                                    uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    const uint32_t keep = 255 - alpha;
    const uint32_t source = alpha << 24 | Scaled((colour >> 16) & 0xFF, alpha) << 16 |
                            Scaled((colour >> 8) & 0xFF, alpha) << 8 | Scaled(colour & 0xFF, alpha);
    int32_t x = 0;
    if (keep == 0) {
        for (; x < count; ++x)
            pixels[x] = source;
        return;
    }
    // Sixteen-bit lanes: (v * 0x8081) >> 23 is v / 255 for every v below 2^16.
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepLanes = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i half = _mm_set1_epi16(127);
    const __m128i divide = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i sourceBytes = _mm_set1_epi32(static_cast<int>(source));
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), keepLanes), half);
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), keepLanes), half);
        low = _mm_srli_epi16(_mm_mulhi_epu16(low, divide), 7);
        high = _mm_srli_epi16(_mm_mulhi_epu16(high, divide), 7);
        // Each sum stays within a byte: source + keep * d / 255 <= 255.
        const __m128i kept = _mm_packus_epi16(low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), _mm_add_epi8(kept, sourceBytes));
    }
    for (; x < count; ++x) {
        const uint32_t d = pixels[x];
        pixels[x] = source + (Scaled(d >> 24, keep) << 24 | Scaled((d >> 16) & 0xFF, keep) << 16 |
                              Scaled((d >> 8) & 0xFF, keep) << 8 | Scaled(d & 0xFF, keep));
    }
}

namespace {

// The rows of a built-in layer with pixels, null for any other layer.
uint32_t* const* BuiltInRows(LayerRecord* layer, int32_t& width, int32_t& height) {
    if (!AsDefaultLayer(layer))
        return nullptr;
    auto* const* rows =
        reinterpret_cast<uint32_t* const*>(LayerInvoke(layer, LAYER_COMMAND_GET_LINE_BUFFER));
    width = LayerGetWidth(layer);
    height = LayerGetHeight(layer);
    if (!rows || width <= 0 || height <= 0)
        return nullptr;
    // GDI may still hold drawing of the layer's context in its batch.
    GdiFlush();
    return rows;
}

} // namespace

bool IsBuiltInLayer(LayerRecord* layer) {
    int32_t width = 0, height = 0;
    return BuiltInRows(layer, width, height) != nullptr;
}

void DeferredFill::Add(uint32_t colour) {
    if (count_ == 0)
        for (auto& map : maps_)
            for (int v = 0; v < 256; ++v)
                map[v] = static_cast<uint8_t>(v);
    const uint32_t alpha = colour >> 24;
    const uint32_t keep = 255 - alpha;
    const uint32_t added[4] = {Scaled(colour & 0xFF, alpha), Scaled((colour >> 8) & 0xFF, alpha),
                               Scaled((colour >> 16) & 0xFF, alpha), alpha};
    for (int channel = 0; channel < 4; ++channel)
        for (auto& v : maps_[channel])
            v = static_cast<uint8_t>(added[channel] + Scaled(v, keep));
    lastColour_ = colour;
    // Only none, one and more count.
    count_ = count_ < 2 ? count_ + 1 : 2;
}

bool DeferredFill::ApplyTo(LayerRecord* layer) {
    const int count = count_;
    count_ = 0;
    int32_t width = 0, height = 0;
    uint32_t* const* rows = BuiltInRows(layer, width, height);
    if (!rows)
        return false;
    if (count == 0)
        return true;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = rows[y];
        if (!row)
            continue;
        // One fill is quicker in lanes than through the maps.
        if (count == 1) {
            FillPixelsOver(row, width, lastColour_);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            row[x] = static_cast<uint32_t>(maps_[3][p >> 24]) << 24 |
                     static_cast<uint32_t>(maps_[2][(p >> 16) & 0xFF]) << 16 |
                     static_cast<uint32_t>(maps_[1][(p >> 8) & 0xFF]) << 8 | maps_[0][p & 0xFF];
        }
    }
    return true;
}
