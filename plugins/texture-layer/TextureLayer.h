#pragma once

#include "TextureLayerRecord.h"

// The texture layer's operations and the helpers its files share.
namespace pellumar {

// Writes the defaults and the table with the template Release.
void InitTemplate(TextureLayerRecord* record);
// Slot 1 of the records InstantiationLayer makes: also frees the record itself.
int32_t BRACKWEN_CALL ReleaseInstance(LayerRecord* layer);

int32_t BRACKWEN_CALL Draw(LayerRecord* layer, LayerRecord* dst, int32_t dx, int32_t dy, int32_t dw,
                           int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
intptr_t BRACKWEN_CALL Invoke(LayerRecord* layer, const wchar_t* command, intptr_t a, intptr_t b);

// Whether the record has this module's layout: its own layers and those built on its
// template keep the table's getters of this module.
bool HasTextureLayout(const LayerRecord* layer);

// Ends a "Lock": the row table goes and the texture is unlocked.
void EndLock(TextureLayerRecord* record);

// Ends a "Lock" and deletes the texture.
void DropTexture(TextureLayerRecord* record);
// Installs a texture (the old one dropped) and takes its logical size.
void InstallTexture(TextureLayerRecord* record, d3d9::Texture* texture);

inline TextureLayerRecord* AsRecord(LayerRecord* layer) {
    return reinterpret_cast<TextureLayerRecord*>(layer);
}

} // namespace pellumar
