/*
 * Computes where a window, its picture and its margins go, from sizes alone. A mapped rectangle,
 * such as MapFullScreen fills in, is what ClientToFrame and FrameToClient later scale through, so
 * drawing and point conversion agree when both use the same one. No state is kept between calls,
 * and divisions are whole-number ones.
 */
#include "framebuffer/FrameLayout.h"

WindowPlacement WindowedPlacement(int clientWidth, int clientHeight, int screenWidth,
                                  int screenHeight) {
    RECT outer = {0, 0, clientWidth, clientHeight};
    // The rectangle grows outward from the client area, so left and top turn negative and the
    // outer size has to be taken as a difference.
    AdjustWindowRectEx(&outer, WindowedStyle, FALSE, 0);
    WindowPlacement placement;
    placement.width = outer.right - outer.left;
    placement.height = outer.bottom - outer.top;
    placement.x = (screenWidth - placement.width) / 2;
    placement.y = (screenHeight - placement.height) / 2;
    return placement;
}

void MapFullScreen(int enlargeMode, uint32_t W, uint32_t H, uint32_t cw, uint32_t ch,
                   RECT& mapped) {
    const LONG width = static_cast<LONG>(W);
    const LONG height = static_cast<LONG>(H);
    const bool keepsAspect = cw != 0 && ch != 0;
    switch (enlargeMode) {
    case 0: {
        // Unscaled and centred; a client larger than the screen gets negative edges and is cropped
        // evenly.
        const LONG left = (width - static_cast<LONG>(cw)) / 2;
        const LONG top = (height - static_cast<LONG>(ch)) / 2;
        mapped = {left, top, left + static_cast<LONG>(cw), top + static_cast<LONG>(ch)};
        break;
    }
    case 1:
        if (!keepsAspect) {
            mapped = {0, 0, width, height};
        } else if (H * cw > W * ch) {
            const LONG top = (height - static_cast<LONG>(W * ch / cw)) / 2;
            mapped = {0, top, width, height - top};
        } else {
            const LONG left = (width - static_cast<LONG>(H * cw / ch)) / 2;
            mapped = {left, 0, width - left, height};
        }
        break;
    case 2:
        if (!keepsAspect) {
            mapped = {0, 0, width, height};
        } else if (H * cw > W * ch) {
            // The same sizes in filling mode: the width becomes 1820, half the excess is 270, and
            // mapped is {-270, 0, 1550, 1024}.
            const LONG half = (static_cast<LONG>(H * cw / ch) - width) / 2;
            mapped = {-half, 0, width + half, height};
        } else {
            const LONG half = (static_cast<LONG>(W * ch / cw) - height) / 2;
            mapped = {0, -half, width, height + half};
        }
        break;
    case 3:
        mapped = {0, 0, width, height};
        break;
    default:
        break;
    }
}

Bands BandsAroundFrame(int sw, int sh, int fw, int fh) {
    const int bx = (sw - fw) / 2;
    const int by = (sh - fh) / 2;
    Bands bands;
    if (by > 0) {
        // The RECT fields hold x, y, width and height here, not edges.
        bands.rects[bands.count++] = {-bx, -by, sw, by};
        bands.rects[bands.count++] = {-bx, fh, sw, by};
    }
    if (bx > 0) {
        bands.rects[bands.count++] = {-bx, -by, bx, sh};
        bands.rects[bands.count++] = {fw, -by, bx, sh};
    }
    return bands;
}

namespace {
// 64-bit products: a far client point must not overflow into a wrong frame point.
int Scale(int value, LONG numerator, LONG denominator) {
    return static_cast<int>(static_cast<int64_t>(value) * numerator / denominator);
}
} // namespace

bool ClientToFrame(const RECT& M, const RECT& F, int x, int y, int& fx, int& fy) {
    const LONG mw = M.right - M.left, mh = M.bottom - M.top;
    if (mw == 0 || mh == 0)
        return false;
    // Points in the margins are not clamped: with mapped {0, 152, 1280, 872} and a 640x360 frame,
    // client y 512 gives 180 and y 0 gives -76.
    fx = F.left + Scale(x - M.left, F.right - F.left, mw);
    fy = F.top + Scale(y - M.top, F.bottom - F.top, mh);
    return true;
}

bool FrameToClient(const RECT& M, const RECT& F, int x, int y, int& cx, int& cy) {
    const LONG fw = F.right - F.left, fh = F.bottom - F.top;
    if (fw == 0 || fh == 0)
        return false;
    cx = M.left + Scale(x, M.right - M.left, fw);
    cy = M.top + Scale(y, M.bottom - M.top, fh);
    return true;
}
