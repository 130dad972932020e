#pragma once

#include "TextLayerExtension.h"

#include <cstdint>

// A text layer's memory: a small header that keeps the base record's size, the base record,
// then the extension. The header sits in front of the record, so the extension is found at
// the size the layer was built with even when the engine's current layer module changes.
LayerRecord* AllocateTextLayerBlock(int32_t baseSize);
void FreeTextLayerBlock(LayerRecord* record);
TextLayerExtension* TextLayerExtensionOf(LayerRecord* record);

// Base records smaller than the operation table, or absurdly large, are refused.
bool IsUsableBaseSize(int32_t baseSize);
