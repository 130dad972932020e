// InstantiationLayer and the slots a text layer takes over from its base record.
#include "Font.h"
#include "TextCommands.h"
#include "TextLayerBlock.h"
#include "TextTarget.h"

#include <cstdlib>
#include <cwchar>
#include <new>

namespace {

// A negative height asks GDI for a character height of 32 units, without the internal leading; a
// positive one would be the cell height.
constexpr int32_t DefaultHeight = -32;
constexpr const wchar_t* DefaultFace = L"ＭＳ ゴシック";

// Undoes InstantiationLayer, the base first. When the base answers 0, the text, font and block are
// all kept and the layer stays allocated.
int32_t BRACKWEN_CALL Release(LayerRecord* layer) {
    if (!layer)
        return 0;
    TextLayerExtension& extension = *TextLayerExtensionOf(layer);
    CloseTextLock(layer);
    if (!extension.baseRelease || extension.baseRelease(layer) == 0)
        return 0;
    // The extension lies in the block, so its members go first and the block last. The font may
    // still be selected in the DC that FreeTextLayerBlock deletes.
    std::free(extension.text);
    delete extension.glyphs;
    FreeTextLayerBlock(layer);
    return 1;
}

const wchar_t* BRACKWEN_CALL GetLayerType() {
    return LAYER_TYPE_TEXT;
}

int32_t BRACKWEN_CALL Draw(LayerRecord* layer, LayerRecord* dst, int32_t dx, int32_t dy, int32_t dw,
                           int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    if (!layer)
        return 0;
    // The base draws what text drawing wrote, given back.
    CloseTextLock(layer);
    LayerDrawFunction draw = TextLayerExtensionOf(layer)->baseDraw;
    if (draw)
        draw(layer, dst, dx, dy, dw, dh, sx, sy, sw, sh);
    // The base's own result is dropped: a non-null layer gives 1.
    return 1;
}

void InitializeFont(LOGFONTW& font) {
    font = {};
    font.lfHeight = DefaultHeight;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    // Copies at most 31 characters; the structure was zeroed above, so the name is terminated even
    // at full length.
    std::wcsncpy(font.lfFaceName, DefaultFace, LF_FACESIZE - 1);
}

// The built-in layer draws itself with AlphaBlend, which takes premultiplied pixels.
bool IsBuiltInBase(const LayerRecord& base) {
    const wchar_t* type = base.GetLayerType ? base.GetLayerType() : nullptr;
    return type && std::wcscmp(type, LAYER_TYPE_DEFAULT) == 0;
}

// A base that left any slot this module calls empty cannot carry a text layer.
bool HasBaseOperations(const LayerRecord& base) {
    return base.Release && base.SetPos && base.Create && base.Draw && base.Invoke;
}

} // namespace

// Builds a text layer on a copy of the engine's template record: checks its slots, saves those it
// will call, puts this module's in their place, then creates the picture and the font. Null on any
// failure, with what was built given back.
extern "C" LayerRecord* BRACKWEN_CALL InstantiationLayer(int32_t x, int32_t y, int32_t width,
                                                         int32_t height) {
    LayerRecord* layer = AllocateTextLayerBlock(GetTemplateLayerSize());
    if (!layer)
        return nullptr;
    GetTemplateLayer(layer);
    if (!HasBaseOperations(*layer)) {
        // The slot still holds the base's own function here, so the block has to be freed
        // separately.
        if (layer->Release)
            layer->Release(layer);
        FreeTextLayerBlock(layer);
        return nullptr;
    }
    layer->SetPos(layer, x, y);
    // Has to come before GetLayerType is replaced below; afterwards the record would name itself a
    // text layer and never match the built-in type.
    SetTextLayerPremultiplied(layer, IsBuiltInBase(*layer));

    TextLayerExtension& extension = *TextLayerExtensionOf(layer);
    extension.baseRelease = layer->Release;
    extension.baseDraw = layer->Draw;
    extension.baseInvoke = layer->Invoke;
    extension.textColor = 0xFFFFFFFFu;
    extension.shadowColor = 0xFF000000u;
    InitializeFont(extension.font);
    layer->Release = Release;
    layer->GetLayerType = GetLayerType;
    layer->Draw = Draw;
    layer->Invoke = TextLayerInvoke;

    // Runs with the new slots in place but no font yet; text commands arriving now find glyphs
    // null and draw nothing.
    layer->Create(layer, width, height);

    Font* font = new (std::nothrow) Font;
    if (!font || !font->Create(extension.font.lfFaceName, extension.font.lfHeight,
                               extension.font.lfItalic != 0, false)) {
        delete font;
        // The local Release, which works on a half-built layer: text and glyphs are still null
        // from the zeroed block, and freeing null does nothing.
        Release(layer);
        return nullptr;
    }
    extension.glyphs = font;
    return layer;
}
