#include "TextDrawing.h"

#include "Font.h"
#include "TextLayerBlock.h"
#include "TextTarget.h"

#include <algorithm>
#include <climits>

namespace {

// Adds through unsigned, so an advance past the 32-bit range wraps instead of being signed
// overflow.
int32_t Moved(int32_t from, LONG by) {
    return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(by));
}

// The rows the glyphs of text drawn from (x, y) land on, and with them the whole of each line
// the pen runs along, so that text added on a line later finds its rows open. A vertical
// face runs down a column: all rows. Empty when nothing is written.
void RowsToOpen(Font& font, int32_t x, int32_t y, const wchar_t* text, int32_t& top,
                int32_t& bottom) {
    POINT end = {};
    font.MeasureRows(&top, &bottom, x, y, text, true, &end);
    if (top >= bottom)
        return;
    if (font.IsVertical()) {
        top = INT32_MIN;
        bottom = INT32_MAX;
        return;
    }
    const int64_t lastLineEnd = int64_t{y} + end.y + font.Metrics().tmHeight;
    top = std::min(top, y);
    bottom = static_cast<int32_t>(
        std::clamp<int64_t>(std::max<int64_t>(bottom, lastLineEnd), INT32_MIN, INT32_MAX));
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
    int32_t top = 0, bottom = 0;
    RowsToOpen(font, extension.cursorX, extension.cursorY, text, top, bottom);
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
