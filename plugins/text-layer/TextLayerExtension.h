#pragma once

#include "BrackwenLayer.h"

#include <cstddef>
#include <cstdint>
#include <windows.h>

class Font;

// The text block that follows the base record of a text layer. Its layout is fixed: scripts
// read the font description through "GetFont".
struct TextLayerExtension {
    LayerReleaseFunction baseRelease; // slot 1 of the template
    LayerDrawFunction baseDraw;       // slot 28
    LayerInvokeFunction baseInvoke;   // slot 29
    wchar_t* text;                    // owned, NUL-terminated, or null
    uint32_t textColor;               // ARGB
    uint32_t shadowColor;             // ARGB; stored and returned only
    LOGFONTW font;                    // the description "GetFont" returns
    int32_t marginX;                  // stored and returned only
    int32_t marginY;
    int32_t cursorX; // where the next text starts, in the layer's pixels
    int32_t cursorY;
    Font* glyphs; // owned
};

static_assert(sizeof(LOGFONTW) == 92, "font description layout");
static_assert(sizeof(TextLayerExtension) == 136, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, baseRelease) == 0, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, baseDraw) == 4, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, baseInvoke) == 8, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, text) == 12, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, textColor) == 16, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, shadowColor) == 20, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, font) == 24, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, marginX) == 116, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, marginY) == 120, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, cursorX) == 124, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, cursorY) == 128, "text layer extension layout");
static_assert(offsetof(TextLayerExtension, glyphs) == 132, "text layer extension layout");
