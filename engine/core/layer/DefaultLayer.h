#pragma once

#include "BrackwenLayer.h"

// The engine library's own layer module: layers kept in a top-down 32-bit DIB section.

// A new default layer at (x, y) with a width x height pixel store; null without memory.
// Its Release frees the record on the last release.
LayerRecord* BRACKWEN_CALL InstantiationDefaultLayer(int32_t x, int32_t y, int32_t width,
                                                     int32_t height);

// Fills DEFAULT_LAYER_RECORD_SIZE bytes as a template (count 1, no name, no pixels) whose
// Release frees the contents only. Slots 5 and 6 and bytes 256 on are left as they are.
// Returns the record; a null record is left alone.
LayerRecord* BRACKWEN_CALL InitDefaultTemplate(LayerRecord* record);

struct DefaultLayerRecord;
// The record of a built-in layer (one whose layer type is the built-in one), null for any
// other layer, a text layer built on the built-in template among them.
DefaultLayerRecord* AsDefaultLayer(LayerRecord* layer);
