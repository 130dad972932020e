#pragma once

#include "PixelBox.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <windows.h>
#include <d3d9types.h>

// windows.h maps DrawText onto DrawTextW; the rasteriser has operations of that name.
#ifdef DrawText
#undef DrawText
#endif

// Turns UTF-16 text into pixels of a locked 32-bit picture: one GDI font, glyph bitmaps from
// GetGlyphOutlineW (one bit or 65 gray levels), a pen that knows line breaks, tabs and the two
// kinds of space, horizontal faces and vertical ones (a face name beginning with "@").
// Not re-entrant: one Font draws on one thread at a time.
class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A new GDI font and glyph buffer; false only when the buffer cannot be had. A font that
    // GDI refuses leaves the DC's own font in use.
    bool Create(const wchar_t* face, int32_t height, bool italic, bool bold);
    // The locked pixels; glyphs are written only into D3DFMT_A8R8G8B8 targets.
    void SetTarget(void* bits, int32_t pitch, D3DFORMAT format, int32_t width, int32_t height);
    // Gray glyphs written with their colour premultiplied by their alpha (off at first).
    void SetPremultiplied(bool premultiplied) { premultiplied_ = premultiplied; }
    // One character at (x, y); advance is the pen's displacement.
    void DrawChar(POINT* advance, int32_t x, int32_t y, uint32_t colour, wchar_t ch);
    void DrawCharGray(POINT* advance, int32_t x, int32_t y, uint32_t colour, wchar_t ch);
    // A NUL-terminated text from (x, y), with line breaks and tabs.
    void DrawText(POINT* advance, int32_t x, int32_t y, uint32_t colour, const wchar_t* text);
    void DrawTextGray(POINT* advance, int32_t x, int32_t y, uint32_t colour, const wchar_t* text);
    // The rows that drawing text from (x, y) writes: [top, bottom) around every glyph box,
    // empty (top >= bottom) when it writes none. The glyphs' metrics are kept for the draw of
    // the same text that follows, which then asks GDI only for their bitmaps. The advance is
    // the pen's displacement, as the draw gives it.
    void MeasureRows(int32_t* top, int32_t* bottom, int32_t x, int32_t y, const wchar_t* text,
                     bool gray, POINT* advance = nullptr);
    void BeginDraw(HDC dc);
    void EndDraw();
    bool IsDrawingOn(HDC dc) const { return drawing_ && dc_ == dc; }
    void GetCharABC(wchar_t ch, ABC* abc);
    // Fills the glyph buffer with ch's bitmap; the bytes it holds, 0 when there is none to
    // blit (an empty glyph, a GDI failure, or one too large to hold).
    uint32_t GetGlyph(HDC dc, wchar_t ch, GLYPHMETRICS* metrics, bool gray);
    // Cuts dst to the target and src alike; false when nothing is left.
    static bool ClipRect(PixelBox& dst, PixelBox& src, int32_t width, int32_t height);
    static void BlitMono(uint32_t colour, const PixelBox& dst, const PixelBox& src);
    static void BlitGray(uint32_t colour, const PixelBox& dst, const PixelBox& src);
    static void BlitGrayPremultiplied(uint32_t colour, const PixelBox& dst, const PixelBox& src);

    const TEXTMETRICW& Metrics() const { return metrics_; }
    bool IsVertical() const { return vertical_; }

private:
    // A glyph's metrics and bitmap size from a measure, in the order of the text.
    struct KnownGlyph {
        wchar_t ch;
        bool gray;
        uint32_t bytes;
        GLYPHMETRICS metrics;
    };
    // Rows touched by the glyphs a measure walks over.
    struct Rows {
        int64_t top;
        int64_t bottom;
    };

    // Places ch at the pen and moves it; draws it, or with rows adds its box to them.
    void Place(POINT& pen, uint32_t colour, wchar_t ch, bool gray, Rows* rows = nullptr);
    uint32_t GlyphAt(wchar_t ch, GLYPHMETRICS* metrics, bool gray, bool measuring);
    void ForgetKnownGlyphs();
    void DrawOne(POINT* advance, int32_t x, int32_t y, uint32_t colour, wchar_t ch, bool gray);
    static POINT Displacement(const POINT& pen, int32_t x, int32_t y);
    void DrawString(POINT* advance, int32_t x, int32_t y, uint32_t colour, const wchar_t* text,
                    bool gray, Rows* rows = nullptr);
    // The bytes of ch's bitmap as GetGlyph takes them (0: none to blit), without fetching it.
    uint32_t QueryGlyph(HDC dc, wchar_t ch, GLYPHMETRICS* metrics, bool gray);
    bool FetchGlyph(HDC dc, wchar_t ch, GLYPHMETRICS* metrics, uint32_t n, bool gray);
    bool Reserve(size_t bytes);
    const MAT2& Matrix() const;

    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    TEXTMETRICW metrics_ = {};
    int32_t height_ = 0;
    uint8_t* glyphs_ = nullptr;
    size_t glyphCapacity_ = 0;
    bool drawing_ = false;
    bool vertical_ = false;
    bool premultiplied_ = false;
    std::vector<KnownGlyph> known_;
    size_t nextKnown_ = 0;
    uint8_t* targetBits_ = nullptr;
    int32_t targetPitch_ = 0;
    D3DFORMAT targetFormat_ = D3DFMT_UNKNOWN;
    int32_t targetWidth_ = 0;
    int32_t targetHeight_ = 0;
};
