#pragma once

#include "TextLayerExtension.h"

// Draws text at the layer's cursor and moves the cursor to where it ended; 1 when drawn, 0
// for an empty text or when no device context or pixels could be had.
intptr_t DrawTextAtCursor(LayerRecord* layer, TextLayerExtension& extension, const wchar_t* text);

// Makes the whole picture transparent: the text colour with alpha 0, or 0 where the pixels are
// premultiplied; through the layer's own "FillRect", else its pixels directly. 1 when cleared.
intptr_t ClearTextPicture(LayerRecord* layer, const TextLayerExtension& extension);
