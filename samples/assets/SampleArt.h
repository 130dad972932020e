#pragma once

// The sample game's pictures as functions of the pixel position, shared by the tool that draws
// them at build time and by the tests that look for them in the game's captures.

#include <cmath>
#include <cstdint>

namespace sample_art {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr int BackgroundWidth = 1280;
constexpr int BackgroundHeight = 720;
constexpr int EmblemSize = 256;

inline uint8_t Mix(int top, int bottom, int y, int height) {
    return static_cast<uint8_t>(top + (bottom - top) * y / (height - 1));
}

// Dawn: night blue at the top turning to orange at the bottom.
inline Rgba Dawn(int, int y) {
    return {Mix(40, 250, y, BackgroundHeight), Mix(60, 170, y, BackgroundHeight),
            Mix(140, 90, y, BackgroundHeight), 255};
}

// Night: deep blue, lighter towards the bottom.
inline Rgba Night(int, int y) {
    return {Mix(10, 40, y, BackgroundHeight), Mix(12, 60, y, BackgroundHeight),
            Mix(40, 120, y, BackgroundHeight), 255};
}

constexpr Rgba EmblemGold = {240, 200, 80, 255};
constexpr Rgba EmblemBar = {120, 60, 20, 255};

// A gold disc with a soft rim and a dark bar across its upper part (so that its rotation
// shows); transparent around it.
inline Rgba Emblem(int x, int y) {
    const double dx = x + 0.5 - EmblemSize / 2.0, dy = y + 0.5 - EmblemSize / 2.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r >= 120)
        return {0, 0, 0, 0};
    const uint8_t alpha = r <= 110 ? 255 : static_cast<uint8_t>((120 - r) * 255 / 10);
    const bool bar = y >= 60 && y < 80 && x >= 40 && x < 216;
    Rgba c = bar ? EmblemBar : EmblemGold;
    c.a = alpha;
    return c;
}

} // namespace sample_art
