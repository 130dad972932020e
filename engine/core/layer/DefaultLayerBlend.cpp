#include "layer/DefaultLayerBlend.h"

#include <algorithm>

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

} // namespace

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

    const uint32_t a = alpha;
    const uint32_t t = ((a + 32) * a) / 255;
    uint32_t weight[256];
    for (uint32_t i = 0; i < 256; ++i)
        weight[i] = i >= t ? 0 : (i + 32 <= t ? 255 : (t - i) * 8);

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
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t m = mask[i] & 0xFFu;
            if (m > a)
                continue;
            const uint32_t w = weight[m];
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
    return true;
}
