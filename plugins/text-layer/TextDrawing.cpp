#include "TextDrawing.h"

#include "Font.h"
#include "TextLayerBlock.h"
#include "TextTarget.h"

namespace {

int32_t Moved(int32_t from, LONG by) {
    return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(by));
}

} // namespace

intptr_t DrawTextAtCursor(LayerRecord* layer, TextLayerExtension& extension, const wchar_t* text) {
    if (!text || !*text || !extension.glyphs)
        return 0;
    HDC dc = TextLayerGlyphDc(layer);
    if (!dc)
        return 0;
    // The font stays selected in the layer's own DC from one text to the next.
    Font& font = *extension.glyphs;
    if (!font.IsDrawingOn(dc))
        font.BeginDraw(dc);
    // Only the rows the glyphs land on are opened.
    int32_t top = 0, bottom = 0;
    font.MeasureRows(&top, &bottom, extension.cursorX, extension.cursorY, text, true);
    TextTarget target(layer, top, bottom);
    if (!target.IsOpen() && !target.IsEmpty())
        return 0;
    font.SetTarget(target.Bits(), target.Pitch(), target.Format(), target.Width(), target.Height());
    font.SetPremultiplied(TextLayerIsPremultiplied(layer));
    POINT advance = {};
    font.DrawTextGray(&advance, extension.cursorX, Moved(extension.cursorY, -target.Top()),
                      extension.textColor, text);
    extension.cursorX = Moved(extension.cursorX, advance.x);
    extension.cursorY = Moved(extension.cursorY, advance.y);
    return 1;
}

intptr_t ClearTextPicture(LayerRecord* layer, const TextLayerExtension& extension) {
    const uint32_t clear = TextLayerIsPremultiplied(layer) ? 0 : extension.textColor & 0x00FFFFFFu;
    if (layer->Invoke(layer, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(clear)))
        return 1;
    TextTarget target(layer);
    return target.Fill(clear) ? 1 : 0;
}
