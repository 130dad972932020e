#pragma once

// The texture layer's record, 244 bytes. Its layout is fixed: layers of other modules are
// built on it (they append their own block after it), and Draw reads a destination's
// texture field.

#include "BrackwenLayer.h"

#include <cstddef>
#include <cstdint>

namespace d3d9 {
class Texture;
}

struct TextureLayerRecord {
    LayerRecord table;      // slots 5 and 6 stay null
    wchar_t* name;          // 260 characters, owned; null until SetName
    int32_t referenceCount; // 1 at creation
    int32_t reserved128;
    LayerRecord* maskLayer; // stored and returned only
    int32_t x, y;
    int32_t pivotX, pivotY; // rotation centre relative to the drawn top-left corner
    int32_t reserved152[2];
    int32_t width, height; // the size given by the last creation
    int32_t blendMode;     // BlendMode
    int32_t visible;
    int32_t reserved176;
    uint8_t alpha;
    uint8_t reserved181[3];
    float rotation; // degrees
    uint32_t color; // its R, G, B tint the quad
    int32_t reserved192[2];
    d3d9::Texture* texture; // owned
    void* lockBits;         // of the last "Lock"
    int32_t lockWidth;      // allocated size of the last "Lock", 0 after "Unlock"
    int32_t lockHeight;
    int32_t lockFormat;      // D3DFORMAT
    uint8_t reserved220[16]; // never touched
    int32_t lockPitch;
    void** rowTable; // one pointer per locked row, between "Lock" and "Unlock"
};

#define TEXTURE_LAYER_RECORD_SIZE 244

static_assert(sizeof(TextureLayerRecord) == TEXTURE_LAYER_RECORD_SIZE, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, name) == 120, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, referenceCount) == 124, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, reserved128) == 128, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, maskLayer) == 132, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, x) == 136, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, y) == 140, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, pivotX) == 144, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, pivotY) == 148, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, reserved152) == 152, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, width) == 160, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, height) == 164, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, blendMode) == 168, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, visible) == 172, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, reserved176) == 176, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, alpha) == 180, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, rotation) == 184, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, color) == 188, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, reserved192) == 192, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, texture) == 200, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, lockBits) == 204, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, lockWidth) == 208, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, lockHeight) == 212, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, lockFormat) == 216, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, reserved220) == 220, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, lockPitch) == 236, "texture layer layout");
static_assert(offsetof(TextureLayerRecord, rowTable) == 240, "texture layer layout");
