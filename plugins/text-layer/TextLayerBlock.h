#pragma once

#include "TextLayerExtension.h"

#include <cstdint>

// A text layer's memory: a small header, the base record, then the extension. The header sits
// in front of the record and keeps the base record's size, so the extension is found at the
// size the layer was built with even when the engine's current layer module changes, and the
// layer's own device context for glyph outlines.
LayerRecord* AllocateTextLayerBlock(int32_t baseSize);
void FreeTextLayerBlock(LayerRecord* record);
TextLayerExtension* TextLayerExtensionOf(LayerRecord* record);

// A lock of the base's pixels that text drawing took and keeps open between text commands,
// so that text added a character at a time locks once; it is given back before anything else
// reaches the base (TextTarget.h).
struct TextLayerLock {
    bool open;
    uint8_t* bits; // the first locked row
    int32_t pitch;
    int32_t format;
    int32_t width;
    int32_t top; // the layer rows locked, [top, bottom)
    int32_t bottom;
    bool whole; // the whole allocated picture
};
TextLayerLock& TextLayerLockOf(LayerRecord* record);

// Whether glyph pixels go into the layer premultiplied by their alpha: bases drawn with GDI's
// AlphaBlend (the built-in layer) take them so, texture layers blend straight alpha.
void SetTextLayerPremultiplied(LayerRecord* record, bool premultiplied);
bool TextLayerIsPremultiplied(LayerRecord* record);

// A memory DC compatible with the screen, made at the first call and kept with the layer:
// glyph outlines need a DC but no window, and a window's DC costs far more to get.
HDC TextLayerGlyphDc(LayerRecord* record);

// Base records smaller than the operation table, or absurdly large, are refused.
bool IsUsableBaseSize(int32_t baseSize);
