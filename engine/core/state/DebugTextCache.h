#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>

// Pictures of the overlay's text lines, each kept while its text, colour and room stay the
// same. Drawing a line with GDI+ costs most of a millisecond; blending its kept picture onto
// the overlay costs microseconds, so a frame only pays for the lines that changed.
class DebugTextCache {
public:
    struct Line {
        int32_t x, y;
        const wchar_t* text;
    };

    DebugTextCache() = default;
    ~DebugTextCache();
    DebugTextCache(const DebugTextCache&) = delete;
    DebugTextCache& operator=(const DebugTextCache&) = delete;

    // Draws the lines onto the context, each at its place, in the font and ARGB colour, cut
    // to width x height. Without GDI+ (not started, or failing) a line draws nothing.
    void Draw(HDC context, const std::vector<Line>& lines, const LOGFONTW& font, uint32_t colour,
              int32_t width, int32_t height);
    // Gives every picture back.
    void Clear();

private:
    struct Picture {
        std::wstring text;
        HBITMAP bitmap = nullptr;
        uint32_t* pixels = nullptr;
        int32_t width = 0;
        // The part of the picture the glyphs cover; empty when they cover nothing.
        RECT ink = {};
    };
    class Renderer;

    bool Current(const Picture& picture, const Line& line, int32_t width) const;
    void Render(Renderer& renderer, Picture& picture, const Line& line, int32_t width);

    std::vector<Picture> pictures_;
    HDC source_ = nullptr;
    uint32_t colour_ = 0;
    LOGFONTW font_ = {};
};
