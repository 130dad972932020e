#pragma once

// What GDI itself says about a glyph, for comparing the rasteriser's pixels with: a font made
// with the rasteriser's CreateFontW arguments in a memory DC, and pictures painted from
// GetGlyphOutlineW's bitmaps.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

inline const wchar_t* const JapaneseFace = L"ＭＳ ゴシック";
inline const wchar_t* const VerticalFace = L"@ＭＳ ゴシック";

struct ReferenceGlyph {
    GLYPHMETRICS metrics = {};
    uint32_t pitch = 0;
    std::vector<uint8_t> bits;

    // A gray level (0..64) or a bit (0 or 1) at column i of row j.
    int Level(uint32_t i, uint32_t j, bool gray) const {
        const uint8_t* row = bits.data() + j * pitch;
        return gray ? row[i] : (row[i >> 3] >> (7 - (i & 7))) & 1;
    }
};

class ReferenceFont {
public:
    ReferenceFont(const wchar_t* face, int height, bool italic = false) {
        dc_ = CreateCompatibleDC(nullptr);
        font_ =
            CreateFontW(height, 0, 0, 0, 0, italic, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, face);
        previous_ = SelectObject(dc_, font_);
        GetTextMetricsW(dc_, &metrics);
        vertical_ = face[0] == L'@';
    }
    ~ReferenceFont() {
        SelectObject(dc_, previous_);
        DeleteObject(font_);
        DeleteDC(dc_);
    }
    ReferenceFont(const ReferenceFont&) = delete;
    ReferenceFont& operator=(const ReferenceFont&) = delete;

    ReferenceGlyph Glyph(wchar_t ch, bool gray) const {
        MAT2 matrix = {};
        if (vertical_) {
            matrix.eM12.value = -1;
            matrix.eM21.value = 1;
        } else {
            matrix.eM11.value = 1;
            matrix.eM22.value = 1;
        }
        const UINT format = gray ? GGO_GRAY8_BITMAP : GGO_BITMAP;
        ReferenceGlyph glyph;
        const DWORD n = GetGlyphOutlineW(dc_, ch, format, &glyph.metrics, 0, nullptr, &matrix);
        if (n == GDI_ERROR || n == 0)
            return glyph;
        glyph.bits.resize(n);
        GetGlyphOutlineW(dc_, ch, format, &glyph.metrics, n, glyph.bits.data(), &matrix);
        glyph.pitch = n / glyph.metrics.gmBlackBoxY;
        return glyph;
    }

    // Where the rasteriser puts the glyph's top-left corner for a pen at (x, y).
    POINT Corner(const ReferenceGlyph& glyph, int x, int y) const {
        return {x + glyph.metrics.gmptGlyphOrigin.x + (vertical_ ? metrics.tmDescent : 0),
                y + metrics.tmAscent - glyph.metrics.gmptGlyphOrigin.y};
    }

    HDC Dc() const { return dc_; }
    TEXTMETRICW metrics = {};

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    bool vertical_ = false;
};

inline uint8_t GrayAlpha(int level) {
    return level == 0 ? 0 : static_cast<uint8_t>(4 * level - 1);
}

// A 32-bit picture of width x height with `stride` pixels per row.
struct Picture {
    int width;
    int height;
    int stride;
    std::vector<uint32_t> pixels;

    Picture(int w, int h, uint32_t fill, int extra = 0)
        : width(w), height(h), stride(w + extra), pixels(static_cast<size_t>(w + extra) * h, fill) {
    }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * stride + x]; }

    // Paints a glyph as the rasteriser should: the whole box in gray mode, set bits in mono
    // mode, cut at the picture's edges.
    void Paint(const ReferenceGlyph& glyph, POINT corner, uint32_t colour, bool gray) {
        for (uint32_t j = 0; j < glyph.metrics.gmBlackBoxY; ++j) {
            for (uint32_t i = 0; i < glyph.metrics.gmBlackBoxX; ++i) {
                const int x = corner.x + static_cast<int>(i);
                const int y = corner.y + static_cast<int>(j);
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const int level = glyph.Level(i, j, gray);
                if (gray)
                    At(x, y) =
                        static_cast<uint32_t>(GrayAlpha(level)) << 24 | (colour & 0x00FFFFFFu);
                else if (level)
                    At(x, y) = colour | 0xFF000000u;
            }
        }
    }
};

// A line of plain characters (no spaces, tabs or line breaks) painted along the pen from
// (x, y) in gray mode; the pen where it ended.
inline POINT PaintText(Picture& picture, const ReferenceFont& font, const wchar_t* text, int x,
                       int y, uint32_t colour) {
    POINT pen = {x, y};
    for (const wchar_t* c = text; *c; ++c) {
        const ReferenceGlyph glyph = font.Glyph(*c, true);
        picture.Paint(glyph, font.Corner(glyph, pen.x, pen.y), colour, true);
        pen.x += glyph.metrics.gmCellIncX;
        pen.y += glyph.metrics.gmCellIncY;
    }
    return pen;
}

// The rows [top, bottom) that glyphs of text drawn with the pen from (x, y) land on.
inline std::pair<int, int> GlyphRows(const ReferenceFont& font, const wchar_t* text, int x, int y) {
    int top = INT_MAX, bottom = INT_MIN;
    POINT pen = {x, y};
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'\n') {
            pen = {x, pen.y + font.metrics.tmHeight};
            continue;
        }
        const ReferenceGlyph glyph = font.Glyph(*c, true);
        const POINT corner = font.Corner(glyph, pen.x, pen.y);
        top = std::min(top, static_cast<int>(corner.y));
        bottom = std::max(bottom, static_cast<int>(corner.y + glyph.metrics.gmBlackBoxY));
        pen.x += glyph.metrics.gmCellIncX;
    }
    return {top, bottom};
}

// The rows locked for text from (x, y) running over `lines` lines: the lines' rows and any
// glyph rows beyond them.
inline std::pair<int, int> LockedLines(const ReferenceFont& font, const wchar_t* text, int x, int y,
                                       int lines) {
    const std::pair<int, int> glyphs = GlyphRows(font, text, x, y);
    return {std::min(glyphs.first, y),
            std::max(glyphs.second, y + lines * static_cast<int>(font.metrics.tmHeight))};
}

// Pixels of a frame (frameWidth wide) around (x, y) that do not show white text of the given
// alpha picture drawn over black: each colour channel is the alpha. Texel and pixel centres
// meet on edges, so a pixel may take a neighbouring texel.
inline int MismatchedTextPixels(const std::vector<uint32_t>& frame, int frameWidth,
                                const Picture& alpha, int x, int y) {
    auto expected = [&](int ax, int ay) {
        return ax < 0 || ay < 0 || ax >= alpha.width || ay >= alpha.height
                   ? 0
                   : static_cast<int>(alpha.pixels[static_cast<size_t>(ay) * alpha.stride + ax] >>
                                      24);
    };
    int wrong = 0;
    for (int ay = 0; ay < alpha.height; ++ay) {
        for (int ax = 0; ax < alpha.width; ++ax) {
            const uint32_t pixel = frame[static_cast<size_t>(y + ay) * frameWidth + x + ax];
            bool matched = false;
            for (const POINT d :
                 {POINT{0, 0}, POINT{-1, 0}, POINT{1, 0}, POINT{0, -1}, POINT{0, 1}}) {
                const int e = expected(ax + d.x, ay + d.y);
                matched = matched || (std::abs(static_cast<int>(pixel & 0xFF) - e) <= 2 &&
                                      std::abs(static_cast<int>((pixel >> 16) & 0xFF) - e) <= 2);
            }
            wrong += !matched;
        }
    }
    return wrong;
}

// Pixels of two pictures of one shape that differ.
inline int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count +
           static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}
