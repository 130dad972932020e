/*
 * Shift turns a pixel into hue, saturation and value with RgbToHsv, adds the three offsets and
 * returns through HsvToRgb, putting the source alpha back last. Sums and products are taken in
 * double and narrowed to float at fixed points, because moving a rounding could change a truncated
 * channel. Nothing is shared between calls, so several threads can run it at once.
 */
#pragma once

// Tone correction as it was first written, a pixel at a time, kept as the reference that
// every faster kernel must match bit for bit.

#include <cmath>
#include <cstdint>

#pragma GCC push_options
#pragma GCC target("sse2,fpmath=sse")

namespace tonereference {

inline int ClampChannel(double value) {
    // The negated test also sends NaN to 0, keeping it from the cast, where it would be undefined.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<int>(value);
}

inline uint32_t Opaque(int r, int g, int b) {
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

struct Hsv {
    float h, s, v;
};

inline Hsv RgbToHsv(uint32_t pixel) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    int max = r > g ? r : g;
    if (max <= b)
        max = b;
    int min = r < g ? r : g;
    if (min >= b)
        min = b;
    const int d = max - min;
    Hsv hsv = {0.0f, 0.0f, 0.0f};
    if (d != 0) {
        double h = 0.0;
        // The last match wins: for 200, 0, 200 red gives -60, then blue overwrites it with 300.
        if (max == r)
            h = static_cast<double>(60 * (g - b)) / d;
        if (max == g)
            h = 120.0 + static_cast<double>(60 * (b - r)) / d;
        if (max == b)
            h = 240.0 + static_cast<double>(60 * (r - g)) / d;
        hsv.h = static_cast<float>(h);
    }
    hsv.s = max == 0 ? 0.0f : static_cast<float>(static_cast<double>(d) / max);
    hsv.v = static_cast<float>(static_cast<double>(max) / 255.0);
    return hsv;
}

inline uint32_t HsvToRgb(float h, float s, float v) {
    float hue = h;
    if (!(hue >= 0.0f && hue < 360.0f))
        hue = static_cast<float>(std::fmod(static_cast<double>(h), 360.0));
    if (hue < 0.0f)
        hue = static_cast<float>(static_cast<double>(hue) + 360.0);
    // A hue of -0.00001 plus 360 rounds to 360 as a float; left there, it would reach sector 6 and
    // come out black.
    if (hue >= 360.0f)
        hue = 0.0f;
    if (s >= 1.0f)
        s = 1.0f;
    else if (s < 0.0f)
        s = 0.0f;
    const int vb = ClampChannel(static_cast<double>(v) * 255.0);
    if (s == 0.0f)
        return Opaque(vb, vb, vb);
    // Tested after the grey return, so a NaN hue without saturation still gives grey. An infinite
    // hue is NaN here too, through fmod.
    if (std::isnan(hue))
        return Opaque(0, 0, 0);
    const double h6 = static_cast<double>(hue) / 60.0;
    const int i = static_cast<int>(h6);
    const float f = static_cast<float>(h6 - i);
    const double vf = static_cast<double>(static_cast<float>(vb));
    const double sd = s;
    const double fd = f;
    // For 18, 52, 86 the hue 210 gives sector 3 and f = 0.5; p and q fall just below 18 and 52 and
    // truncate to 17 and 51.
    const int p = ClampChannel((1.0 - sd) * vf);
    const int q = ClampChannel((1.0 - fd * sd) * vf);
    const int t = ClampChannel((1.0 - (1.0 - fd) * sd) * vf);
    switch (i) {
    case 0:
        return Opaque(vb, t, p);
    case 1:
        return Opaque(q, vb, p);
    case 2:
        return Opaque(p, vb, t);
    case 3:
        return Opaque(p, q, vb);
    case 4:
        return Opaque(t, p, vb);
    case 5:
        return Opaque(vb, p, q);
    default:
        return Opaque(0, 0, 0);
    }
}

inline uint32_t Shift(uint32_t p, float dh, float ds, float dv) {
    const Hsv hsv = RgbToHsv(p);
    const float h = static_cast<float>(static_cast<double>(hsv.h) + dh);
    const float s = static_cast<float>(static_cast<double>(hsv.s) + ds);
    const float v = static_cast<float>(static_cast<double>(hsv.v) + dv);
    return HsvToRgb(h, s, v) & (p | 0x00FFFFFFu);
}

} // namespace tonereference

#pragma GCC pop_options
