/*
 * Fixes the byte layout of the built-in layer's state: a function table at the front, then
 * position and drawing settings, then the bitmap and the means to reach its pixels. Code that is
 * handed only a LayerRecord pointer can reach the rest of the fields because the table sits at
 * offset 0. The assertions at the end stop the build as soon as a field moves or the size changes,
 * so reserved fields and padding must keep their sizes.
 */
#pragma once

#include "BrackwenLayer.h"

#include <cstddef>
#include <cstdint>
#include <windows.h>

// The built-in layer's record. Modules that build on its template rely on its size, and the
// texture layer shares the places of the name and the reference count.
struct DefaultLayerRecord {
    // Must stay first: the record's address is then also the address of its LayerRecord, and one
    // pointer serves both views.
    LayerRecord table;
    wchar_t* name;
    int32_t referenceCount;
    int32_t reserved128;
    LayerRecord* maskLayer;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t blendMode;
    int32_t visible;
    int32_t reserved160;
    uint8_t alpha;
    // Fills 165 to 167, so the handle after it starts at 168, a multiple of four.
    uint8_t alphaPadding[3];
    // The device context the bitmap is selected into while "GetDC" is open; tied to the
    // bitmap, so it goes with it.
    HDC openContext;
    uint32_t* pixels;
    RECT bounds;
    int32_t stride;
    // Has the form of the row tables that RuleMaskBlend takes, one pointer for each row.
    uint32_t** rowTable;
    uint32_t color;
    int32_t reserved204[3];
    HBITMAP bitmap;
    HGDIOBJ keptBitmap;
    RECT reserved224[2];
    uint8_t reserved256[40];
};

static_assert(offsetof(DefaultLayerRecord, table) == 0, "default layer layout");
// The name starts at 120 and the next field at 124, so a pointer takes four bytes: the layout
// holds only in a 32-bit build.
static_assert(offsetof(DefaultLayerRecord, name) == 120, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, referenceCount) == 124, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, reserved128) == 128, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, maskLayer) == 132, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, x) == 136, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, y) == 140, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, width) == 144, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, height) == 148, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, blendMode) == 152, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, visible) == 156, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, reserved160) == 160, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, alpha) == 164, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, openContext) == 168, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, pixels) == 172, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, bounds) == 176, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, stride) == 192, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, rowTable) == 196, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, color) == 200, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, reserved204) == 204, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, bitmap) == 216, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, keptBitmap) == 220, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, reserved224) == 224, "default layer layout");
static_assert(offsetof(DefaultLayerRecord, reserved256) == 256, "default layer layout");
// The last field starts at 256 and is 40 bytes long, which makes the whole record 296 bytes.
static_assert(sizeof(DefaultLayerRecord) == DEFAULT_LAYER_RECORD_SIZE, "default layer layout");
