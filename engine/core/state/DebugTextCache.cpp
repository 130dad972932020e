/*
 * Draws lines of text through GDI+ into one bitmap per line and alpha-blends those bitmaps onto a
 * target context. Draw first drops the whole cache if the font or colour changed, then goes
 * through the lines by index, calls Render for those whose text or room differs, and blends just
 * the rectangle the glyphs cover. The bitmaps are selected one at a time into a single memory
 * context, source_, which is kept between calls. A Renderer lives for one Draw call and makes its
 * font and brush when the first line has to be rendered, so a call with no changed lines creates
 * neither.
 */
#include "state/DebugTextCache.h"

#include "state/EngineModule.h"

#include <cstring>
#include <cwchar>

#include <objidl.h>
#include <gdiplus.h>

namespace {

// Rows of one line's picture: the glyphs of the overlay font reach below the next line.
constexpr int32_t PictureHeight = 36;

// Compares every byte, including those after the end of the face name. A difference there merely
// causes the pictures to be drawn again.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The GDI+ objects for drawing text, made at the first line that needs them in a call.
class DebugTextCache::Renderer {
public:
    Renderer(HDC context, const LOGFONTW& font, uint32_t colour)
        : context_(context), logFont_(font), colour_(colour) {}
    ~Renderer() {
        using namespace Gdiplus::DllExports;
        // The old font goes back into the context first, because a GDI font must not be deleted
        // while it is selected.
        if (previousFont_)
            SelectObject(context_, previousFont_);
        if (gdiFont_)
            DeleteObject(gdiFont_);
        if (brush_)
            GdipDeleteBrush(brush_);
        if (font_)
            GdipDeleteFont(font_);
    }
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws text at the top left of the 32-bit premultiplied pixels.
    void Draw(const wchar_t* text, uint32_t* pixels, int32_t width, int32_t height) {
        using namespace Gdiplus;
        using namespace Gdiplus::DllExports;
        if (!made_)
            Make();
        if (!font_ || !brush_)
            return;
        GpBitmap* bitmap = nullptr;
        // The bitmap wraps the caller's pixels without copying them, so what GDI+ draws lands
        // directly in the picture. The row length of width * 4 bytes matches the 32-bit DIB
        // section made in Render.
        if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                      reinterpret_cast<BYTE*>(pixels), &bitmap) != Ok ||
            !bitmap)
            return;
        GpGraphics* graphics = nullptr;
        if (GdipGetImageGraphicsContext(bitmap, &graphics) == Ok && graphics) {
            GdipSetRenderingOrigin(graphics, 0, 0);
            GdipSetPixelOffsetMode(graphics, PixelOffsetModeNone);
            // An empty layout rectangle at the origin sets no limits, so GDI+ neither wraps the
            // text nor cuts it to a box; the bitmap's own edges cut it.
            const RectF where(0, 0, 0, 0);
            GdipDrawString(graphics, text, static_cast<INT>(std::wcslen(text)), font_, &where,
                           nullptr, brush_);
            // Deleting the graphics object flushes what it drew.
            GdipDeleteGraphics(graphics);
        }
        GdipDisposeImage(bitmap);
    }

private:
    void Make() {
        using namespace Gdiplus::DllExports;
        // Set before anything is created, so a failure is not repeated for each further line of
        // the same Draw call.
        made_ = true;
        GdipCreateFontFromLogfontW(context_, &logFont_, &font_);
        GdipCreateSolidFill(static_cast<Gdiplus::ARGB>(colour_), &brush_);
        gdiFont_ = CreateFontIndirectW(&logFont_);
        if (gdiFont_)
            previousFont_ = SelectObject(context_, gdiFont_);
    }

    HDC context_;
    // A reference, not a copy: the font passed in must outlive the renderer. Draw passes the
    // cache's own font_.
    const LOGFONTW& logFont_;
    uint32_t colour_;
    bool made_ = false;
    Gdiplus::GpFont* font_ = nullptr;
    Gdiplus::GpSolidFill* brush_ = nullptr;
    HFONT gdiFont_ = nullptr;
    HGDIOBJ previousFont_ = nullptr;
};

DebugTextCache::~DebugTextCache() {
    // At process exit the system takes the objects back with the process.
    if (!EngineProcessExiting())
        Clear();
}

// Draw puts the previous bitmap back after each blend, so none of the pictures is selected in
// source_ when they are deleted here.
void DebugTextCache::Clear() {
    for (Picture& picture : pictures_) {
        if (picture.bitmap)
            DeleteObject(picture.bitmap);
    }
    pictures_.clear();
    if (source_)
        DeleteDC(source_);
    source_ = nullptr;
}

// Font and colour need no test here because Draw empties the cache when either changes.
bool DebugTextCache::Current(const Picture& picture, const Line& line, int32_t width) const {
    return picture.bitmap && picture.width == width && picture.text == line.text;
}

// Reuses the bitmap when just the text changed and makes a new one when the width did. A new
// Picture has width 0 and the room passed in is positive, so its first use goes through the
// creation branch.
void DebugTextCache::Render(Renderer& renderer, Picture& picture, const Line& line, int32_t width) {
    if (picture.width != width) {
        if (picture.bitmap)
            DeleteObject(picture.bitmap);
        picture = Picture{};
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from top to bottom, as the row arithmetic below and
        // the positive row length given to GDI+ expect.
        info.bmiHeader.biHeight = -PictureHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        picture.bitmap = CreateDIBSection(source_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The width is still 0 here, so the next frame tries again to create the bitmap.
        if (!picture.bitmap)
            return;
        picture.pixels = static_cast<uint32_t*>(bits);
        picture.width = width;
    }
    // The text is kept before drawing, so that a line GDI+ cannot draw is not tried again
    // every frame.
    picture.text = line.text;
    // GDI may still hold batched operations on this bitmap; they have to finish before its memory
    // is touched directly.
    GdiFlush();
    std::memset(picture.pixels, 0, static_cast<size_t>(width) * PictureHeight * 4);
    renderer.Draw(line.text, picture.pixels, width, PictureHeight);
    // Starts inside out, so the first covered pixel sets every edge. Right and bottom are
    // exclusive: glyphs in columns 3 to 7 give left 3 and right 8.
    RECT ink = {width, PictureHeight, 0, 0};
    for (int32_t y = 0; y < PictureHeight; ++y) {
        const uint32_t* row = picture.pixels + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            // The top byte is alpha; a pixel counts as covered as soon as it is not fully
            // transparent.
            if (row[x] >> 24) {
                ink.left = x < ink.left ? x : ink.left;
                ink.right = x + 1 > ink.right ? x + 1 : ink.right;
                ink.top = y < ink.top ? y : ink.top;
                ink.bottom = y + 1;
            }
        }
    }
    picture.ink = ink.right > ink.left ? ink : RECT{};
}

void DebugTextCache::Draw(HDC context, const std::vector<Line>& lines, const LOGFONTW& font,
                          uint32_t colour, int32_t width, int32_t height) {
    if (!context)
        return;
    if (colour != colour_ || !SameFont(font, font_)) {
        Clear();
        colour_ = colour;
        font_ = font;
    }
    if (!source_)
        source_ = CreateCompatibleDC(nullptr);
    if (!source_)
        return;
    // The list grows but does not shrink, so pictures at the end survive while fewer lines are
    // shown. They are matched by position: a line inserted in the middle shifts the later ones,
    // which are then rendered again.
    if (pictures_.size() < lines.size())
        pictures_.resize(lines.size());
    Renderer renderer(source_, font_, colour_);
    // The constant alpha of 255 leaves the blending to the pixels' own alpha, which must be
    // premultiplied, as the renderer's pixel format is.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const int32_t room = width - line.x;
        if (room <= 0)
            continue;
        Picture& picture = pictures_[i];
        if (!Current(picture, line, room))
            Render(renderer, picture, line, room);
        // The rows beyond the layer are left out: AlphaBlend may refuse a rectangle that
        // reaches outside a bitmap.
        const RECT& ink = picture.ink;
        const int32_t top = line.y + ink.top;
        // With a height of 480, a line at 470 and ink from 2 to 20, the bottom would be 490, so 10
        // - 2 = 8 rows are blended, from 472 up to 480.
        const int32_t rows =
            (line.y + ink.bottom > height ? height - line.y : ink.bottom) - ink.top;
        if (!picture.bitmap || ink.right <= ink.left || top < 0 || rows <= 0)
            continue;
        const HGDIOBJ kept = SelectObject(source_, picture.bitmap);
        AlphaBlend(context, line.x + ink.left, top, ink.right - ink.left, rows, source_, ink.left,
                   ink.top, ink.right - ink.left, rows, blend);
        // Deselecting lets a later Render or Clear delete the bitmap.
        SelectObject(source_, kept);
    }
}
