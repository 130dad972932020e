/*
 * Draws text by asking GDI for glyph bitmaps and writing them straight into a 32-bit pixel buffer
 * supplied through SetTarget. BeginDraw selects the font into a DC and reads the metrics that set
 * spacing; until then, and after EndDraw, the draw calls write nothing. Strings and single
 * characters both go through Place, which queries a glyph, fetches it into one shared buffer,
 * clips it, blits it and moves the pen. MeasureRows takes the same path without fetching or
 * blitting, and keeps its query results so that drawing the same text next need not ask GDI again.
 */
#include "Font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A glyph bitmap is refused above this size, whatever the font height asks for.
constexpr size_t MaxGlyphBytes = 64u << 20;
// The first buffer: height x height x 4 bytes, kept within these bounds; larger glyphs grow it.
constexpr size_t MinGlyphBytes = 4096;
constexpr size_t MaxInitialGlyphBytes = 16u << 20;

// FIXED holds the fraction in its low 16 bits and the signed whole part above it, so the bits of a
// 16.16 integer can be copied in: 1.0 gives 65536, which is value 1 and fraction 0.
FIXED ToFixed(float value) {
    const int32_t raw = static_cast<int32_t>(65536.0f * value);
    FIXED fixed;
    std::memcpy(&fixed, &raw, sizeof fixed);
    return fixed;
}

// The glyph matrix of a face turned by `angle`: 0 for horizontal faces, a quarter turn for
// vertical ones (whose float cosine truncates to 0).
MAT2 Rotation(float angle) {
    return {ToFixed(std::cos(angle)), ToFixed(-std::sin(angle)), ToFixed(std::sin(angle)),
            ToFixed(std::cos(angle))};
}

// The matrices come out as (1, 0, 0, 1) and (0, -1, 1, 0).
const MAT2 HorizontalMatrix = Rotation(0.0f);
const MAT2 VerticalMatrix = Rotation(1.5707963705062866f);

// GGO_GRAY8_BITMAP levels 0..64 to alpha; anything above 64 counts as full.
struct GrayTable {
    uint8_t alpha[256];
    GrayTable() {
        alpha[0] = 0;
        // Level 1 gives 3, level 32 gives 127 and level 64 gives 255. Level 0 is set apart because
        // the formula would give -1, which wraps to full alpha.
        for (int g = 1; g < 256; ++g)
            alpha[g] = g <= 64 ? static_cast<uint8_t>(4 * g - 1) : 255;
    }
};
const GrayTable Gray;

// Pen arithmetic wraps instead of overflowing on absurd positions.
LONG Add(LONG a, int64_t b) {
    // A negative step works through its low 32 bits: 10 plus -3 wraps round to 7.
    return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void Move(POINT& pen, bool vertical, int64_t step) {
    if (vertical)
        pen.y = Add(pen.y, step);
    else
        pen.x = Add(pen.x, step);
}

// Bytes per row of a glyph bitmap: rows are DWORD-aligned, one byte or one bit per pixel.
uint32_t GlyphPitch(const GLYPHMETRICS& metrics, bool gray) {
    // A box 5 pixels wide takes 8 bytes per gray row; one 33 pixels wide takes 8 bytes per one-bit
    // row.
    return gray ? (metrics.gmBlackBoxX + 3) & ~3u : ((metrics.gmBlackBoxX + 31) >> 5) << 2;
}

uint32_t* Pixel(const PixelBox& box, int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(box.bits + static_cast<ptrdiff_t>(y) * (box.pitch & ~3) +
                                       4 * static_cast<ptrdiff_t>(x));
}

} // namespace

Font::Font() = default;

// EndDraw comes first because GDI does not delete a font that is still selected into a DC.
Font::~Font() {
    EndDraw();
    if (font_)
        DeleteObject(font_);
    std::free(glyphs_);
}

// Only grows the buffer and does not keep its contents. A refusal or failed allocation leaves the
// old block in place; success may move glyphs_, so a pointer taken earlier must not be used
// afterwards.
bool Font::Reserve(size_t bytes) {
    if (bytes <= glyphCapacity_)
        return true;
    if (bytes > MaxGlyphBytes)
        return false;
    uint8_t* grown = static_cast<uint8_t*>(std::malloc(bytes));
    if (!grown)
        return false;
    std::free(glyphs_);
    glyphs_ = grown;
    glyphCapacity_ = bytes;
    return true;
}

bool Font::Create(const wchar_t* face, int32_t height, bool italic, bool bold) {
    const uint64_t side = static_cast<uint64_t>(std::llabs(static_cast<long long>(height)));
    // Height 24 asks for 2304 bytes and is raised to 4096; height 100 gets 40000; the upper bound
    // takes effect above height 2048.
    uint64_t bytes = side * side * 4;
    if (bytes < MinGlyphBytes)
        bytes = MinGlyphBytes;
    if (bytes > MaxInitialGlyphBytes)
        bytes = MaxInitialGlyphBytes;
    std::free(glyphs_);
    glyphs_ = nullptr;
    // Zero capacity makes Reserve allocate the new size even when it is smaller. If that fails,
    // the old font stays selected and the next fetch tries to allocate again.
    glyphCapacity_ = 0;
    if (!Reserve(static_cast<size_t>(bytes)))
        return false;
    ForgetKnownGlyphs();
    // A font still selected into the DC goes out before it is deleted.
    HDC dc = dc_;
    // EndDraw clears the DC and the drawing flag, so both are saved to resume with the new font
    // and its metrics.
    const bool redraw = drawing_;
    EndDraw();
    if (font_)
        DeleteObject(font_);
    font_ = CreateFontW(height, 0, 0, 0, bold ? 1000 : 0, italic, FALSE, FALSE, SHIFTJIS_CHARSET,
                        OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN,
                        face);
    height_ = height;
    // Windows names the vertical variant of a face with a leading '@'. The flag selects the glyph
    // matrix, the pen's axis for blanks and the direction of line breaks.
    vertical_ = face && face[0] == L'@';
    if (redraw)
        BeginDraw(dc);
    return true;
}

// Only the pointer is kept, so the pixels must stay valid while glyphs are drawn. Place checks
// format, size and pitch for each glyph; an unusable target still lets the pen advance.
void Font::SetTarget(void* bits, int32_t pitch, D3DFORMAT format, int32_t width, int32_t height) {
    targetBits_ = static_cast<uint8_t*>(bits);
    targetPitch_ = pitch;
    targetFormat_ = format;
    targetWidth_ = width;
    targetHeight_ = height;
}

void Font::BeginDraw(HDC dc) {
    // A session still open gives its DC the former font back before the new one starts.
    EndDraw();
    ForgetKnownGlyphs();
    if (!dc)
        return;
    dc_ = dc;
    previous_ = font_ ? SelectObject(dc, font_) : nullptr;
    // Zeroed metrics keep the values of an earlier font from setting the spacing.
    if (!GetTextMetricsW(dc, &metrics_))
        metrics_ = {};
    drawing_ = true;
}

void Font::EndDraw() {
    ForgetKnownGlyphs();
    if (!drawing_)
        return;
    // previous_ is null when no font was selected, and then there is nothing to put back.
    if (previous_)
        SelectObject(dc_, previous_);
    previous_ = nullptr;
    drawing_ = false;
    dc_ = nullptr;
}

const MAT2& Font::Matrix() const {
    return vertical_ ? VerticalMatrix : HorizontalMatrix;
}

// Asks GDI for size and metrics only, with no buffer. A return of 0 means there is nothing to
// blit, yet the metrics may still hold a valid advance, as for a blank glyph.
uint32_t Font::QueryGlyph(HDC dc, wchar_t ch, GLYPHMETRICS* metrics, bool gray) {
    *metrics = {};
    const DWORD n = GetGlyphOutlineW(dc, ch, gray ? GGO_GRAY8_BITMAP : GGO_BITMAP, metrics, 0,
                                     nullptr, &Matrix());
    // GDI_ERROR is the largest DWORD, so it must be caught before it is taken for a byte count.
    if (n == GDI_ERROR) {
        *metrics = {};
        return 0;
    }
    // A glyph is blitted only when its bitmap fills the box GDI reports.
    const uint64_t needed =
        static_cast<uint64_t>(GlyphPitch(*metrics, gray)) * metrics->gmBlackBoxY;
    // A gray box 5 wide and 7 high needs 8 * 7 = 56 bytes.
    return n != 0 && needed != 0 && n >= needed && n <= MaxGlyphBytes ? n : 0;
}

bool Font::FetchGlyph(HDC dc, wchar_t ch, GLYPHMETRICS* metrics, uint32_t n, bool gray) {
    // Reserve must run first, as it may replace glyphs_; n must be the count queried for the same
    // character, mode and font.
    return Reserve(n) && GetGlyphOutlineW(dc, ch, gray ? GGO_GRAY8_BITMAP : GGO_BITMAP, metrics, n,
                                          glyphs_, &Matrix()) != GDI_ERROR;
}

uint32_t Font::GetGlyph(HDC dc, wchar_t ch, GLYPHMETRICS* metrics, bool gray) {
    const uint32_t n = QueryGlyph(dc, ch, metrics, gray);
    return n && FetchGlyph(dc, ch, metrics, n, gray) ? n : 0;
}

namespace {

// One axis of ClipRect: the destination span cut to [0, limit), the source span alike.
void ClipAxis(int32_t& dstLow, int32_t& dstHigh, int32_t& srcLow, int32_t& srcHigh, int32_t limit) {
    // With limit 5, destination -3..7 and source 0..10 become 0..5 and 3..8, so each remaining
    // pixel keeps its source.
    if (dstLow < 0) {
        srcLow -= dstLow;
        dstLow = 0;
    }
    if (dstHigh > limit) {
        srcHigh += limit - dstHigh;
        dstHigh = limit;
    }
}

} // namespace

bool Font::ClipRect(PixelBox& dst, PixelBox& src, int32_t width, int32_t height) {
    ClipAxis(dst.left, dst.right, src.left, src.right, width);
    ClipAxis(dst.top, dst.bottom, src.top, src.bottom, height);
    // A box wholly outside ends up with its edges crossed and is refused; an empty one passes, and
    // the blit loops then do nothing.
    return dst.right >= dst.left && dst.bottom >= dst.top;
}

// Set bits write the opaque colour, while clear bits leave the target as it is. The leftmost pixel
// is the highest bit: column 10 is mask 0x20 of byte 1.
void Font::BlitMono(uint32_t colour, const PixelBox& dst, const PixelBox& src) {
    colour |= 0xFF000000u;
    for (int32_t j = src.top, y = dst.top; j < src.bottom; ++j, ++y) {
        const uint8_t* row = src.bits + static_cast<ptrdiff_t>(j) * src.pitch;
        uint32_t* out = Pixel(dst, dst.left, y);
        for (int32_t i = src.left; i < src.right; ++i, ++out) {
            if (row[i >> 3] & (0x80 >> (i & 7)))
                *out = colour;
        }
    }
}

// Replaces every pixel of the box without blending, so level 0 writes alpha 0 over what was there.
// The alpha byte of the colour is ignored.
void Font::BlitGray(uint32_t colour, const PixelBox& dst, const PixelBox& src) {
    const uint32_t rgb = colour & 0x00FFFFFFu;
    for (int32_t j = src.top, y = dst.top; j < src.bottom; ++j, ++y) {
        const uint8_t* row = src.bits + static_cast<ptrdiff_t>(j) * src.pitch;
        uint32_t* out = Pixel(dst, dst.left, y);
        for (int32_t i = src.left; i < src.right; ++i, ++out)
            *out = static_cast<uint32_t>(Gray.alpha[row[i]]) << 24 | rgb;
    }
}

void Font::BlitGrayPremultiplied(uint32_t colour, const PixelBox& dst, const PixelBox& src) {
    // One pixel per gray level; levels above 64 are full, as in the gray table.
    uint32_t pixels[65];
    for (int g = 0; g <= 64; ++g) {
        const uint32_t alpha = Gray.alpha[g];
        // Adding 127 rounds to nearest: channel 200 at level 32 (alpha 127) gives 25527 / 255 =
        // 100.
        auto channel = [&](int shift) { return ((colour >> shift & 0xFFu) * alpha + 127) / 255; };
        pixels[g] = alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
    }
    for (int32_t j = src.top, y = dst.top; j < src.bottom; ++j, ++y) {
        const uint8_t* row = src.bits + static_cast<ptrdiff_t>(j) * src.pitch;
        uint32_t* out = Pixel(dst, dst.left, y);
        for (int32_t i = src.left; i < src.right; ++i, ++out)
            *out = pixels[row[i] < 64 ? row[i] : 64];
    }
}

void Font::ForgetKnownGlyphs() {
    known_.clear();
    nextKnown_ = 0;
}

// Measuring appends each query result; drawing replays them in order while character and mode
// match. After measuring "AB", drawing "AC" reuses A, then drops the records and queries C.
uint32_t Font::GlyphAt(wchar_t ch, GLYPHMETRICS* metrics, bool gray, bool measuring) {
    if (measuring) {
        const uint32_t n = QueryGlyph(dc_, ch, metrics, gray);
        known_.push_back({ch, gray, n, *metrics});
        return n;
    }
    if (nextKnown_ < known_.size()) {
        const KnownGlyph& known = known_[nextKnown_];
        if (known.ch == ch && known.gray == gray) {
            ++nextKnown_;
            *metrics = known.metrics;
            return known.bytes;
        }
        // Another text than the one measured: nothing of the measure is used.
        ForgetKnownGlyphs();
    }
    return QueryGlyph(dc_, ch, metrics, gray);
}

void Font::Place(POINT& pen, uint32_t colour, wchar_t ch, bool gray, Rows* rows) {
    // Blanks move the pen without asking GDI: at a text height of 24 a space advances 12 and an
    // ideographic space 24.
    if (ch == L' ') {
        Move(pen, vertical_, metrics_.tmHeight / 2);
        return;
    }
    if (ch == L'\x3000') {
        Move(pen, vertical_, metrics_.tmHeight);
        return;
    }
    // The bitmap is fetched only for a glyph that lands in a target it can be written to.
    GLYPHMETRICS glyph;
    const uint32_t n = GlyphAt(ch, &glyph, gray, rows != nullptr);
    if (n != 0 && rows) {
        // The pen marks the top of the cell, not the baseline: pen 100, ascent 20 and glyph origin
        // 15 put the bitmap's top at row 105.
        const int64_t top =
            static_cast<int64_t>(pen.y) + metrics_.tmAscent - glyph.gmptGlyphOrigin.y;
        rows->top = std::min(rows->top, top);
        rows->bottom = std::max(rows->bottom, top + glyph.gmBlackBoxY);
    } else if (n != 0) {
        const int64_t left = static_cast<int64_t>(pen.x) + glyph.gmptGlyphOrigin.x +
                             (vertical_ ? metrics_.tmDescent : 0);
        const int64_t top =
            static_cast<int64_t>(pen.y) + metrics_.tmAscent - glyph.gmptGlyphOrigin.y;
        const int64_t right = left + glyph.gmBlackBoxX;
        const int64_t bottom = top + glyph.gmBlackBoxY;
        // A box wholly outside the target is skipped before its edges are narrowed to 32 bits.
        const bool usable = targetFormat_ == D3DFMT_A8R8G8B8 && targetBits_ && targetWidth_ > 0 &&
                            targetHeight_ > 0 && targetPitch_ / 4 >= targetWidth_;
        // The fetch stands last in the condition, so glyphs that cannot be seen cost only the
        // query.
        if (usable && right > 0 && bottom > 0 && left < targetWidth_ && top < targetHeight_ &&
            FetchGlyph(dc_, ch, &glyph, n, gray)) {
            // Built after the fetch, which may have moved glyphs_ to a new block.
            PixelBox src = {0,
                            0,
                            static_cast<int32_t>(glyph.gmBlackBoxX),
                            static_cast<int32_t>(glyph.gmBlackBoxY),
                            static_cast<int32_t>(GlyphPitch(glyph, gray)),
                            glyphs_};
            PixelBox dst = {static_cast<int32_t>(left),
                            static_cast<int32_t>(top),
                            static_cast<int32_t>(right),
                            static_cast<int32_t>(bottom),
                            targetPitch_,
                            targetBits_};
            if (ClipRect(dst, src, targetWidth_, targetHeight_)) {
                if (gray && premultiplied_)
                    BlitGrayPremultiplied(colour, dst, src);
                else if (gray)
                    BlitGray(colour, dst, src);
                else
                    BlitMono(colour, dst, src);
            }
        }
    }
    // The pen advances for skipped and blank glyphs too, so clipping does not shift later text and
    // measuring gives the same advance as drawing.
    pen.x = Add(pen.x, glyph.gmCellIncX);
    pen.y = Add(pen.y, glyph.gmCellIncY);
}

// The distance moved, not the end position: from (100, 50) to (148, 50) gives (48, 0).
POINT Font::Displacement(const POINT& pen, int32_t x, int32_t y) {
    return {Add(pen.x, -static_cast<int64_t>(x)), Add(pen.y, -static_cast<int64_t>(y))};
}

void Font::DrawOne(POINT* advance, int32_t x, int32_t y, uint32_t colour, wchar_t ch, bool gray) {
    POINT pen = {x, y};
    // Outside a drawing session the pen stays put and the advance is (0, 0).
    if (drawing_)
        Place(pen, colour, ch, gray);
    if (advance)
        *advance = Displacement(pen, x, y);
}

void Font::DrawChar(POINT* advance, int32_t x, int32_t y, uint32_t colour, wchar_t ch) {
    DrawOne(advance, x, y, colour, ch, false);
}

void Font::DrawCharGray(POINT* advance, int32_t x, int32_t y, uint32_t colour, wchar_t ch) {
    DrawOne(advance, x, y, colour, ch, true);
}

void Font::DrawString(POINT* advance, int32_t x, int32_t y, uint32_t colour, const wchar_t* text,
                      bool gray, Rows* rows) {
    POINT pen = {x, y};
    for (const wchar_t* c = text; drawing_ && c && *c; ++c) {
        // A carriage return and a line feed each break the line. Horizontal text goes back to x
        // and down one height; vertical text goes back to y and one height to the left.
        if (*c == L'\r' || *c == L'\n') {
            if (vertical_)
                pen = {Add(pen.x, -static_cast<int64_t>(metrics_.tmHeight)), y};
            else
                pen = {x, Add(pen.y, metrics_.tmHeight)};
        } else if (*c == L'\t') {
            // A tab is a fixed jump of four text heights, not a move to the next tab stop.
            Move(pen, vertical_, 4 * static_cast<int64_t>(metrics_.tmHeight));
        } else {
            Place(pen, colour, *c, gray, rows);
        }
    }
    // A measuring pass keeps its records for the drawing that follows; a drawing pass uses them
    // up.
    if (!rows)
        ForgetKnownGlyphs();
    if (advance)
        *advance = Displacement(pen, x, y);
}

void Font::MeasureRows(int32_t* top, int32_t* bottom, int32_t x, int32_t y, const wchar_t* text,
                       bool gray, POINT* advance) {
    // GlyphAt appends while measuring, so records of an earlier text must go first.
    ForgetKnownGlyphs();
    // The span starts inverted so that the first glyph with a bitmap sets both edges; if none
    // does, it stays inverted and becomes 0, 0.
    Rows rows = {INT64_MAX, INT64_MIN};
    DrawString(advance, x, y, 0, text, gray, &rows);
    if (rows.top >= rows.bottom)
        rows = {0, 0};
    const int64_t low = INT32_MIN, high = INT32_MAX;
    if (top)
        *top = static_cast<int32_t>(std::clamp(rows.top, low, high));
    if (bottom)
        *bottom = static_cast<int32_t>(std::clamp(rows.bottom, low, high));
}

void Font::DrawText(POINT* advance, int32_t x, int32_t y, uint32_t colour, const wchar_t* text) {
    DrawString(advance, x, y, colour, text, false);
}

void Font::DrawTextGray(POINT* advance, int32_t x, int32_t y, uint32_t colour,
                        const wchar_t* text) {
    DrawString(advance, x, y, colour, text, true);
}

void Font::GetCharABC(wchar_t ch, ABC* abc) {
    if (!abc)
        return;
    *abc = {};
    // Outside a drawing session, or when GDI has no widths, the result is all zeros.
    if (!drawing_ || !GetCharABCWidthsW(dc_, ch, ch, abc))
        return;
    GLYPHMETRICS glyph = {};
    if (GetGlyphOutlineW(dc_, ch, GGO_GRAY8_BITMAP, &glyph, 0, nullptr, &Matrix()) == GDI_ERROR)
        return;
    // The gray bitmap can be wider than the reported black width: 10 against a box of 11 becomes
    // 11, with the side bearings unchanged.
    if (abc->abcB < glyph.gmBlackBoxX)
        abc->abcB = glyph.gmBlackBoxX;
}
