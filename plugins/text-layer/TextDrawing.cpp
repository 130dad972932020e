#include "TextDrawing.h"

#include "Font.h"
#include "GlyphantModule.h"
#include "TextTarget.h"

namespace {

// A device context for the glyph outlines: one of the device's focus window under Direct3D,
// else the screen's. The font is selected into it only while drawing.
class GlyphContext {
public:
    GlyphContext() {
        d3d9::ID3d9Manager* manager = GlyphantManager();
        IDirect3DDevice9* device = manager ? manager->GetDevice() : nullptr;
        D3DDEVICE_CREATION_PARAMETERS parameters = {};
        if (device && SUCCEEDED(device->GetCreationParameters(&parameters)))
            window_ = parameters.hFocusWindow;
        dc_ = GetDC(window_);
    }
    ~GlyphContext() {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    GlyphContext(const GlyphContext&) = delete;
    GlyphContext& operator=(const GlyphContext&) = delete;

    HDC Get() const { return dc_; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

int32_t Moved(int32_t from, LONG by) {
    return static_cast<int32_t>(static_cast<uint32_t>(from) + static_cast<uint32_t>(by));
}

} // namespace

intptr_t DrawTextAtCursor(LayerRecord* layer, TextLayerExtension& extension, const wchar_t* text) {
    if (!text || !*text || !extension.glyphs)
        return 0;
    GlyphContext context;
    if (!context.Get())
        return 0;
    TextTarget target(layer);
    if (!target.IsOpen())
        return 0;
    Font& font = *extension.glyphs;
    font.SetTarget(target.Bits(), target.Pitch(), target.Format(), target.Width(), target.Height());
    font.BeginDraw(context.Get());
    POINT advance = {};
    font.DrawTextGray(&advance, extension.cursorX, extension.cursorY, extension.textColor, text);
    extension.cursorX = Moved(extension.cursorX, advance.x);
    extension.cursorY = Moved(extension.cursorY, advance.y);
    font.EndDraw();
    return 1;
}

intptr_t ClearTextPicture(LayerRecord* layer, const TextLayerExtension& extension) {
    const uint32_t clear = extension.textColor & 0x00FFFFFFu;
    if (layer->Invoke(layer, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(clear)))
        return 1;
    TextTarget target(layer);
    return target.Fill(clear) ? 1 : 0;
}
