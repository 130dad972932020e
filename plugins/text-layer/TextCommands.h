#pragma once

#include "BrackwenLayer.h"

// Slot 29 of a text layer: the text commands, and every other name handed to the base.
intptr_t BRACKWEN_CALL TextLayerInvoke(LayerRecord* layer, const wchar_t* command, intptr_t a,
                                       intptr_t b);
