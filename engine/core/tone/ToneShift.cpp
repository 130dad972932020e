#include "tone/ToneShift.h"

#include "tone/HsvConversion.h"

#include <atomic>
#include <cmath>
#include <immintrin.h>

// Every step is the one the conversions make (see HsvConversion.cpp), in double and rounded
// to float where they keep a float; AVX2 lanes round exactly as the scalar SSE2 steps do.
#pragma GCC push_options
#pragma GCC target("sse2,fpmath=sse")

namespace {

void ShiftPixels(uint32_t* pixels, int32_t count, float dh, float ds, float dv) {
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t p = pixels[x];
        const HsvColor hsv = RgbToHsv(p);
        const float h = static_cast<float>(static_cast<double>(hsv.h) + dh);
        const float s = static_cast<float>(static_cast<double>(hsv.s) + ds);
        const float v = static_cast<float>(static_cast<double>(hsv.v) + dv);
        pixels[x] = HsvToRgb(h, s, v) & (p | 0x00FFFFFFu);
    }
}

// The hue HsvToRgb brings into [0, 360), or NaN: one lane the vector steps cannot take.
double WrappedHue(double shifted) {
    float hue = static_cast<float>(shifted);
    if (!(hue >= 0.0f && hue < 360.0f))
        hue = static_cast<float>(std::fmod(shifted, 360.0));
    if (hue < 0.0f)
        hue = static_cast<float>(static_cast<double>(hue) + 360.0);
    if (hue >= 360.0f)
        hue = 0.0f;
    return hue;
}

// What HsvToRgb makes of the value for each maximum channel.
struct ValueTable {
    int32_t level[256];
};

void FillValueTable(ValueTable& table, float dv) {
    for (int m = 0; m < 256; ++m) {
        const float v = static_cast<float>(static_cast<double>(m) / 255.0);
        const float shifted = static_cast<float>(static_cast<double>(v) + dv);
        const double scaled = static_cast<double>(shifted) * 255.0;
        table.level[m] = !(scaled > 0.0) ? 0 : scaled >= 255.0 ? 255 : static_cast<int>(scaled);
    }
}

#pragma GCC pop_options

// The vector steps are explicit instructions and need no floating-point mode of their own.
#define AVX2 __attribute__((target("avx2")))

// A channel from a double as HsvToRgb's clamp gives it: 0 for anything not above 0
// (NaN too), 255 from 255 on, else truncated.
AVX2 __m128i ClampChannels(__m256d value) {
    const __m256d positive = _mm256_cmp_pd(value, _mm256_setzero_pd(), _CMP_GT_OQ);
    const __m256d capped = _mm256_min_pd(value, _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(_mm256_and_pd(capped, positive));
}

// A float rounding of each lane, back in double.
AVX2 __m256d AsFloat(__m256d value) {
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(value));
}

// A mask of four double lanes as four 32-bit lanes.
AVX2 __m128i Narrow(__m256d mask) {
    const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), even));
}

AVX2 __m256d Select(__m256d mask, __m256d whenSet, __m256d otherwise) {
    return _mm256_blendv_pd(otherwise, whenSet, mask);
}

// Hue lanes brought into [0, 360) as fmod and the steps after it do, for lanes of at most
// 2^24 degrees: there a truncated quotient from the reciprocal is off by at most one, every
// product and difference below is exact, and the corrections give fmod's remainder. Lanes
// beyond (NaN and infinities too) go the scalar way.
AVX2 __m256d WrapHues(__m256d x) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d full = _mm256_set1_pd(360.0);
    const __m256d inRange =
        _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_GE_OQ), _mm256_cmp_pd(x, full, _CMP_LT_OQ));
    if (_mm256_movemask_pd(inRange) == 0xF)
        return x;
    // Within one turn either side, fmod is the hue itself or one turn less.
    const __m256d negative = _mm256_cmp_pd(x, zero, _CMP_LT_OQ);
    const __m256d above = _mm256_cmp_pd(x, full, _CMP_GE_OQ);
    const __m256d withinTurn = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(-360.0), _CMP_GE_OQ),
                                             _mm256_cmp_pd(x, _mm256_set1_pd(720.0), _CMP_LT_OQ));
    if (_mm256_movemask_pd(withinTurn) == 0xF) {
        __m256d hue = Select(negative, AsFloat(_mm256_add_pd(x, full)),
                             Select(above, _mm256_sub_pd(x, full), x));
        return _mm256_andnot_pd(_mm256_cmp_pd(hue, full, _CMP_GE_OQ), hue);
    }
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    const __m256d near = _mm256_cmp_pd(magnitude, _mm256_set1_pd(16777216.0), _CMP_LT_OQ);
    const __m256d quotient = _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(1.0 / 360.0)),
                                             _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_sub_pd(x, _mm256_mul_pd(quotient, full));
    // fmod keeps the dividend's sign: [0, 360) for x >= 0, (-360, 0] below.
    const __m256d up =
        _mm256_or_pd(_mm256_andnot_pd(negative, _mm256_cmp_pd(r, zero, _CMP_LT_OQ)),
                     _mm256_and_pd(negative, _mm256_cmp_pd(r, _mm256_set1_pd(-360.0), _CMP_LE_OQ)));
    const __m256d down =
        _mm256_or_pd(_mm256_andnot_pd(negative, _mm256_cmp_pd(r, full, _CMP_GE_OQ)),
                     _mm256_and_pd(negative, _mm256_cmp_pd(r, zero, _CMP_GT_OQ)));
    r = _mm256_add_pd(r, _mm256_and_pd(up, full));
    r = _mm256_sub_pd(r, _mm256_and_pd(down, full));
    __m256d hue = Select(_mm256_cmp_pd(r, zero, _CMP_LT_OQ), AsFloat(_mm256_add_pd(r, full)), r);
    hue = _mm256_andnot_pd(_mm256_cmp_pd(hue, full, _CMP_GE_OQ), hue);
    if (_mm256_movemask_pd(near) != 0xF) {
        alignas(32) double lanes[4], hues[4];
        _mm256_store_pd(lanes, x);
        _mm256_store_pd(hues, hue);
        const int nearLanes = _mm256_movemask_pd(near);
        for (int i = 0; i < 4; ++i)
            if (!(nearLanes & (1 << i)))
                hues[i] = WrappedHue(lanes[i]);
        hue = _mm256_load_pd(hues);
    }
    return hue;
}

AVX2 void ShiftRowAvx2(uint32_t* pixels, int32_t count, float dh, float ds, float dv,
                       const ValueTable& values) {
    const __m256d hueShift = _mm256_set1_pd(dh);
    // A shift of two turns or more brings every hue into the turns either side of 0 once
    // a whole number of turns is taken off. The shifted hues are then at least a turn from
    // 0, so the difference and every sum after it are exact, and the hue left is the one
    // fmod leaves: exactly the same for every pixel.
    const double shiftTurns = std::fabs(dh) >= 720.0 && std::fabs(dh) < 8388608.0
                                  ? 360.0 * std::nearbyint(static_cast<double>(dh) / 360.0)
                                  : 0.0;
    const __m256d turns = _mm256_set1_pd(shiftTurns);
    const __m256d saturationShift = _mm256_set1_pd(ds);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128i byte = _mm_set1_epi32(0xFF);
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), byte);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), byte);
        const __m128i b = _mm_and_si128(p, byte);
        const __m128i max = _mm_max_epi32(_mm_max_epi32(r, g), b);
        const __m128i d = _mm_sub_epi32(max, _mm_min_epi32(_mm_min_epi32(r, g), b));

        // Hue: the last of red, green, blue that is the maximum names the sector.
        const __m128i isBlue = _mm_cmpeq_epi32(max, b);
        const __m128i isGreen = _mm_andnot_si128(isBlue, _mm_cmpeq_epi32(max, g));
        __m128i n = _mm_sub_epi32(g, b);
        n = _mm_blendv_epi8(n, _mm_sub_epi32(b, r), isGreen);
        n = _mm_blendv_epi8(n, _mm_sub_epi32(r, g), isBlue);
        const __m128i offset = _mm_or_si128(_mm_and_si128(isGreen, _mm_set1_epi32(120)),
                                            _mm_and_si128(isBlue, _mm_set1_epi32(240)));
        const __m256d dd = _mm256_cvtepi32_pd(d);
        const __m256d grey = _mm256_cmp_pd(dd, zero, _CMP_EQ_OQ);
        const __m256d sixty = _mm256_cvtepi32_pd(_mm_mullo_epi32(n, _mm_set1_epi32(60)));
        const __m256d h = _mm256_andnot_pd(
            grey, _mm256_add_pd(_mm256_cvtepi32_pd(offset), _mm256_div_pd(sixty, dd)));
        const __m256d hue =
            WrapHues(_mm256_sub_pd(AsFloat(_mm256_add_pd(AsFloat(h), hueShift)), turns));

        // Saturation, clamped to [0, 1]; NaN stays.
        const __m256d maxd = _mm256_cvtepi32_pd(max);
        const __m256d s = _mm256_andnot_pd(_mm256_cmp_pd(maxd, zero, _CMP_EQ_OQ),
                                           AsFloat(_mm256_div_pd(dd, maxd)));
        __m256d sd = AsFloat(_mm256_add_pd(s, saturationShift));
        sd = Select(_mm256_cmp_pd(sd, one, _CMP_GE_OQ), one, sd);
        sd = Select(_mm256_cmp_pd(sd, zero, _CMP_LT_OQ), zero, sd);

        const __m128i level = _mm_i32gather_epi32(values.level, max, 4);
        const __m256d vf = _mm256_cvtepi32_pd(level);

        const __m256d h6 = _mm256_div_pd(hue, _mm256_set1_pd(60.0));
        const __m128i sector = _mm256_cvttpd_epi32(h6);
        const __m256d fd = AsFloat(_mm256_sub_pd(h6, _mm256_cvtepi32_pd(sector)));
        // Odd sectors take q = 1 - f s, even ones t = 1 - (1 - f) s.
        const __m128i odd =
            _mm_cmpeq_epi32(_mm_and_si128(sector, _mm_set1_epi32(1)), _mm_set1_epi32(1));
        const __m256d w =
            Select(_mm256_castsi256_pd(_mm256_cvtepi32_epi64(odd)), fd, _mm256_sub_pd(one, fd));
        const __m128i pc = ClampChannels(_mm256_mul_pd(_mm256_sub_pd(one, sd), vf));
        const __m128i xc =
            ClampChannels(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(w, sd)), vf));

        // Each sector's channels, by byte from the value, the q or t channel and the p
        // channel; a grey pixel is the value thrice, a hue that is not a number black.
        const __m128i packed =
            _mm_or_si128(_mm_or_si128(level, _mm_slli_epi32(xc, 8)), _mm_slli_epi32(pc, 16));
        __m128i pattern = _mm_min_epu32(sector, _mm_set1_epi32(7));
        pattern = _mm_blendv_epi8(pattern, _mm_set1_epi32(6),
                                  Narrow(_mm256_cmp_pd(sd, zero, _CMP_EQ_OQ)));
        const __m128i control = _mm_add_epi8(
            _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
                _mm256_setr_epi32(0x80000102, 0x80010002, 0x80020001, 0x80020100, 0x80010200,
                                  0x80000201, 0x80000000, static_cast<int>(0x80808080)),
                _mm256_castsi128_si256(pattern))),
            _mm_setr_epi32(0, 0x04040404, 0x08080808, 0x0C0C0C0C));
        const __m128i rgb = _mm_shuffle_epi8(packed, control);
        const __m128i out = _mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(0xFF000000)), rgb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), out);
    }
    ShiftPixels(pixels + x, count - x, dh, ds, dv);
}

#pragma GCC push_options
#pragma GCC target("sse2,fpmath=sse")

void ShiftRowsScalar(uint32_t* const* rows, int32_t width, int32_t height, float dh, float ds,
                     float dv) {
    for (int32_t y = 0; y < height; ++y)
        if (rows[y])
            ShiftPixels(rows[y], width, dh, ds, dv);
}

AVX2 void ShiftRowsAvx2(uint32_t* const* rows, int32_t width, int32_t height, float dh, float ds,
                        float dv) {
    ValueTable values;
    FillValueTable(values, dv);
    for (int32_t y = 0; y < height; ++y)
        if (rows[y])
            ShiftRowAvx2(rows[y], width, dh, ds, dv, values);
}

typedef void (*Shift)(uint32_t* const* rows, int32_t width, int32_t height, float dh, float ds,
                      float dv);

Shift ShiftOf(VectorKernel kernel) {
    return Resolved(kernel) == VectorKernel::Avx2 ? ShiftRowsAvx2 : ShiftRowsScalar;
}

std::atomic<Shift>& SelectedShift() {
    static std::atomic<Shift> shift(ShiftOf(VectorKernel::Automatic));
    return shift;
}

} // namespace

void ShiftTone(uint32_t* const* rows, int32_t width, int32_t height, float hue, float saturation,
               float value) {
    if (rows && width > 0 && height > 0)
        SelectedShift().load()(rows, width, height, hue, saturation, value);
}

bool SelectToneKernel(VectorKernel kernel) {
    if (!ProcessorHas(kernel))
        return false;
    SelectedShift() = ShiftOf(kernel);
    return true;
}

#pragma GCC pop_options
