#include "layer/DefaultLayerBlend.h"

#include <algorithm>
#include <atomic>
#include <immintrin.h>

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

// One axis of ClipBlit: destination d, dl in a destination of size dn; source s, sl in a
// source of size sn. Destination pixel u shows source position s + (u - d) * sl / dl.
bool ClipAxis(int32_t& d, int32_t& dl, int32_t& s, int32_t& sl, int32_t dn, int32_t sn) {
    const int64_t D = d, DL = dl, S = s, SL = sl;
    // The first destination pixel that starts inside the source, the last that ends there.
    int64_t u0 = std::max<int64_t>(D, 0);
    int64_t u1 = std::min<int64_t>(D + DL, dn);
    if (S < 0)
        u0 = std::max(u0, D + CeilDiv(-S * DL, SL));
    if (S + SL > sn)
        u1 = std::min(u1, D + FloorDiv((sn - S) * DL, SL));
    if (u1 <= u0)
        return false;
    const int64_t low = std::max<int64_t>(S, 0);
    const int64_t high = std::min<int64_t>(S + SL, sn);
    // The source pixels that the kept destination pixels touch.
    const int64_t v0 = std::clamp(S + FloorDiv((u0 - D) * SL, DL), low, high);
    const int64_t v1 = std::clamp(S + CeilDiv((u1 - D) * SL, DL), low, high);
    if (v1 <= v0)
        return false;
    d = static_cast<int32_t>(u0);
    dl = static_cast<int32_t>(u1 - u0);
    s = static_cast<int32_t>(v0);
    sl = static_cast<int32_t>(v1 - v0);
    return true;
}

// x / 255, remainder dropped, for every 16-bit lane of x holding at most 255 x 255.
inline uint32_t DivideLanesBy255(uint32_t x) {
    return (x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8;
}

// Weight of the source for a mask level m: 255 at 32 levels and more below the threshold t,
// then falling by 8 a level to 0 at t; 0 as well for levels above alpha, which leave the
// destination as it is (a weight of 0 gives the destination back exactly).
struct MaskWeights {
    MaskWeights(uint32_t alpha) : alpha(alpha), threshold(((alpha + 32) * alpha) / 255) {
        for (uint32_t m = 0; m < 256; ++m)
            table[m] = m > alpha ? 0
                                 : static_cast<uint32_t>(std::clamp<int32_t>(
                                       8 * (static_cast<int32_t>(threshold) - m), 0, 255));
    }
    uint32_t alpha;
    uint32_t threshold;
    uint32_t table[256];
};

void BlendRow(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int32_t count,
              const MaskWeights& weights) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t w = weights.table[mask[i] & 0xFFu];
        const uint32_t v = 255 - w;
        const uint32_t sp = source[i];
        const uint32_t dp = destination[i];
        // Red and blue side by side in 16-bit lanes: no lane sum exceeds 255 x 255.
        const uint32_t rb = (sp & 0x00FF00FFu) * w + (dp & 0x00FF00FFu) * v;
        const uint32_t g = ((sp >> 8) & 0xFFu) * w + ((dp >> 8) & 0xFFu) * v;
        destination[i] = (dp & 0xFF000000u) | (DivideLanesBy255(rb) & 0x00FF00FFu) |
                         ((DivideLanesBy255(g) & 0xFFu) << 8);
    }
}

// The same four pixels at a time: every channel in a 16-bit lane, the weights computed in the
// lanes from the threshold rather than looked up.
__attribute__((target("sse2"))) void BlendRowSse2(uint32_t* destination, const uint32_t* source,
                                                  const uint32_t* mask, int32_t count,
                                                  const MaskWeights& weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i level = _mm_set1_epi32(0xFF);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<int16_t>(0x8081));
    const __m128i threshold = _mm_set1_epi32(static_cast<int32_t>(weights.threshold));
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(weights.alpha));
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        const __m128i m =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), level);
        // One weight in the low 16 bits of each pixel's 32-bit lane, the high 16 bits 0.
        __m128i w = _mm_slli_epi16(_mm_sub_epi16(threshold, m), 3);
        w = _mm_min_epi16(_mm_max_epi16(w, zero), full);
        w = _mm_andnot_si128(_mm_cmpgt_epi16(m, alpha), w);
        w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
        const __m128i wLow = _mm_unpacklo_epi32(w, w);
        const __m128i wHigh = _mm_unpackhi_epi32(w, w);
        const __m128i blendLow =
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sp, zero), wLow),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), _mm_sub_epi16(full, wLow)));
        const __m128i blendHigh =
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sp, zero), wHigh),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), _mm_sub_epi16(full, wHigh)));
        // x / 255 as x * 0x8081 / 2^23, exact for every 16-bit x.
        const __m128i low = _mm_srli_epi16(_mm_mulhi_epu16(blendLow, reciprocal), 7);
        const __m128i high = _mm_srli_epi16(_mm_mulhi_epu16(blendHigh, reciprocal), 7);
        const __m128i blended = _mm_packus_epi16(low, high);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(destination + i),
            _mm_or_si128(_mm_andnot_si128(alphaByte, blended), _mm_and_si128(alphaByte, dp)));
    }
    BlendRow(destination + i, source + i, mask + i, count - i, weights);
}

// Eight pixels at a time: the SSE2 steps on both 128-bit halves of each register at once.
__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* destination, const uint32_t* source,
                                                  const uint32_t* mask, int32_t count,
                                                  const MaskWeights& weights) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i level = _mm256_set1_epi32(0xFF);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i reciprocal = _mm256_set1_epi16(static_cast<int16_t>(0x8081));
    const __m256i threshold = _mm256_set1_epi32(static_cast<int32_t>(weights.threshold));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(weights.alpha));
    const __m256i alphaByte = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination + i));
        const __m256i m =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)), level);
        __m256i w = _mm256_slli_epi16(_mm256_sub_epi16(threshold, m), 3);
        w = _mm256_min_epi16(_mm256_max_epi16(w, zero), full);
        w = _mm256_andnot_si256(_mm256_cmpgt_epi16(m, alpha), w);
        w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
        const __m256i wLow = _mm256_unpacklo_epi32(w, w);
        const __m256i wHigh = _mm256_unpackhi_epi32(w, w);
        const __m256i blendLow = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(sp, zero), wLow),
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(dp, zero), _mm256_sub_epi16(full, wLow)));
        const __m256i blendHigh = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(sp, zero), wHigh),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(dp, zero), _mm256_sub_epi16(full, wHigh)));
        const __m256i low = _mm256_srli_epi16(_mm256_mulhi_epu16(blendLow, reciprocal), 7);
        const __m256i high = _mm256_srli_epi16(_mm256_mulhi_epu16(blendHigh, reciprocal), 7);
        const __m256i blended = _mm256_packus_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i),
                            _mm256_or_si256(_mm256_andnot_si256(alphaByte, blended),
                                            _mm256_and_si256(alphaByte, dp)));
    }
    BlendRowSse2(destination + i, source + i, mask + i, count - i, weights);
}

typedef void (*Row)(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                    int32_t count, const MaskWeights& weights);

Row RowOf(VectorKernel kernel) {
    switch (Resolved(kernel)) {
    case VectorKernel::Avx2:
        return BlendRowAvx2;
    case VectorKernel::Sse2:
        return BlendRowSse2;
    default:
        return BlendRow;
    }
}

std::atomic<Row>& SelectedRow() {
    static std::atomic<Row> row(RowOf(VectorKernel::Automatic));
    return row;
}

} // namespace

bool SelectRuleMaskKernel(VectorKernel kernel) {
    if (!ProcessorHas(kernel))
        return false;
    SelectedRow() = RowOf(kernel);
    return true;
}

bool ClipBlit(BlitRect& to, BlitRect& from, int32_t destinationWidth, int32_t destinationHeight,
              int32_t sourceWidth, int32_t sourceHeight) {
    if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0)
        return false;
    BlitRect t = to, f = from;
    if (!ClipAxis(t.x, t.width, f.x, f.width, destinationWidth, sourceWidth) ||
        !ClipAxis(t.y, t.height, f.y, f.height, destinationHeight, sourceHeight))
        return false;
    to = t;
    from = f;
    return true;
}

bool RuleMaskBlend(const RuleMaskSurfaces& s, uint8_t alpha, int32_t dx, int32_t dy, int32_t dw,
                   int32_t dh) {
    if (!s.sourceRows || !s.maskRows || !s.destinationRows)
        return false;
    if (s.maskWidth != s.sourceWidth || s.maskHeight != s.sourceHeight)
        return false;

    const MaskWeights weights(alpha);
    const Row row = SelectedRow();

    // The destination rectangle, cut to the destination and to where the source has pixels.
    const int64_t left = std::max<int64_t>({0, dx});
    const int64_t top = std::max<int64_t>({0, dy});
    const int64_t right = std::min<int64_t>({static_cast<int64_t>(dx) + dw, s.destinationWidth,
                                             static_cast<int64_t>(dx) + s.sourceWidth});
    const int64_t bottom = std::min<int64_t>({static_cast<int64_t>(dy) + dh, s.destinationHeight,
                                              static_cast<int64_t>(dy) + s.sourceHeight});
    if (right <= left || bottom <= top)
        return true;

    const int32_t count = static_cast<int32_t>(right - left);
    const int32_t sourceLeft = static_cast<int32_t>(left - dx);
    for (int32_t y = static_cast<int32_t>(top); y < static_cast<int32_t>(bottom); ++y) {
        const uint32_t* source = s.sourceRows[y - dy] + sourceLeft;
        const uint32_t* mask = s.maskRows[y - dy] + sourceLeft;
        uint32_t* destination = s.destinationRows[y] + left;
        row(destination, source, mask, count, weights);
    }
    return true;
}
