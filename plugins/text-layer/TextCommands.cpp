/*
 * Runs the text commands of a layer: TextLayerInvoke looks the name up in a table and calls the
 * matching handler, and hands other names to the base's own Invoke. The handlers share one
 * TextLayerExtension, which holds the text, cursor, colours, font description and margins.
 * SetText, AddText and TextClear change the stored text and the picture together, through
 * DrawTextAtCursor and ClearTextPicture; the other handlers leave the picture alone.
 * ClearTextPicture comes back in through the layer's Invoke with a fill command, which is not in
 * the table and so goes on to the base.
 */
#include "TextCommands.h"

#include "Font.h"
#include "TextDrawing.h"
#include "TextLayerBlock.h"
#include "TextTarget.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// A text layer keeps at most this many characters from "SetText" (plus a terminator).
constexpr size_t SetTextCapacity = 260;
// wcsncpy_s's status for a copy that was cut.
constexpr intptr_t Truncated = 80;

using Command = intptr_t (*)(LayerRecord*, TextLayerExtension&, intptr_t, intptr_t);

const wchar_t* TextOrEmpty(intptr_t a) {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(a);
    return text ? text : L"";
}

intptr_t SetText(LayerRecord* layer, TextLayerExtension& e, intptr_t a, intptr_t) {
    // The argument may be the stored text itself: it is copied and drawn before that is freed.
    const wchar_t* text = TextOrEmpty(a);
    // Allocated before anything changes, so a failure leaves the stored text, the cursor and the
    // picture as they were. The zero fill supplies the terminator.
    wchar_t* copy = static_cast<wchar_t*>(std::calloc(SetTextCapacity, sizeof(wchar_t)));
    if (!copy)
        return 0;
    const size_t length = std::wcslen(text);
    // 259 characters are kept whole and give 0; 260 are cut to 259 and give 80. The drawing below
    // still takes the full argument.
    const size_t kept = length < SetTextCapacity ? length : SetTextCapacity - 1;
    std::memcpy(copy, text, kept * sizeof(wchar_t));
    e.cursorX = e.cursorY = 0;
    ClearTextPicture(layer, e);
    DrawTextAtCursor(layer, e, text);
    std::free(e.text);
    e.text = copy;
    return kept < length ? Truncated : 0;
}

// The pointer is to the layer's own buffer: it is null before the first text and after TextClear,
// and the next SetText, AddText or TextClear frees what it points to.
intptr_t GetText(LayerRecord*, TextLayerExtension& e, intptr_t, intptr_t) {
    return reinterpret_cast<intptr_t>(e.text);
}

intptr_t AddText(LayerRecord* layer, TextLayerExtension& e, intptr_t a, intptr_t) {
    const wchar_t* text = TextOrEmpty(a);
    const size_t stored = e.text ? std::wcslen(e.text) : 0;
    const size_t added = std::wcslen(text);
    // Joined in a new buffer before the old one is freed, so the argument may point into the
    // stored text. There is no length limit here, unlike in SetText.
    wchar_t* joined = static_cast<wchar_t*>(std::calloc(stored + added + 2, sizeof(wchar_t)));
    if (!joined)
        return 0;
    if (stored)
        std::memcpy(joined, e.text, stored * sizeof(wchar_t));
    std::memcpy(joined + stored, text, added * sizeof(wchar_t));
    std::free(e.text);
    e.text = joined;
    // Only the new tail is drawn, from where the last text left the cursor: with "ab" stored and
    // "cd" added, joined + 2 is "cd".
    return DrawTextAtCursor(layer, e, joined + stored);
}

intptr_t SetTextPos(LayerRecord*, TextLayerExtension& e, intptr_t a, intptr_t b) {
    e.cursorX = static_cast<int32_t>(a);
    e.cursorY = static_cast<int32_t>(b);
    return 1;
}

intptr_t GetTextPos(LayerRecord*, TextLayerExtension& e, intptr_t a, intptr_t b) {
    int32_t* x = reinterpret_cast<int32_t*>(a);
    int32_t* y = reinterpret_cast<int32_t*>(b);
    // Both pointers are needed; with either one null, neither value is written.
    if (!x || !y)
        return 0;
    *x = e.cursorX;
    *y = e.cursorY;
    return 1;
}

// Takes effect with the next text drawn. ClearTextPicture also uses the colour, with alpha 0,
// where pixels are not premultiplied.
intptr_t SetTextColor(LayerRecord*, TextLayerExtension& e, intptr_t a, intptr_t) {
    e.textColor = static_cast<uint32_t>(a);
    return 1;
}

intptr_t GetTextColor(LayerRecord*, TextLayerExtension& e, intptr_t, intptr_t) {
    return static_cast<intptr_t>(e.textColor);
}

intptr_t SetShadowColor(LayerRecord*, TextLayerExtension& e, intptr_t a, intptr_t) {
    e.shadowColor = static_cast<uint32_t>(a);
    return 1;
}

intptr_t GetShadowColor(LayerRecord*, TextLayerExtension& e, intptr_t, intptr_t) {
    return static_cast<intptr_t>(e.shadowColor);
}

intptr_t SetFont(LayerRecord*, TextLayerExtension& e, intptr_t a, intptr_t) {
    const LOGFONTW* description = reinterpret_cast<const LOGFONTW*>(a);
    if (!description || !e.glyphs)
        return 0;
    e.font = *description;
    // The caller's face name may fill all its characters, so the last one is made a terminator
    // before the name is used as a string.
    e.font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return e.glyphs->Create(e.font.lfFaceName, e.font.lfHeight, e.font.lfItalic != 0, false);
}

// Points into the layer's own block, so it stays valid until the layer is released. Editing the
// description through it changes no glyphs until SetFont builds the font again.
intptr_t GetFont(LayerRecord*, TextLayerExtension& e, intptr_t, intptr_t) {
    return reinterpret_cast<intptr_t>(&e.font);
}

intptr_t SetMargin(LayerRecord*, TextLayerExtension& e, intptr_t a, intptr_t b) {
    e.marginX = static_cast<int32_t>(a);
    e.marginY = static_cast<int32_t>(b);
    return 1;
}

intptr_t GetMarginX(LayerRecord*, TextLayerExtension& e, intptr_t, intptr_t) {
    return e.marginX;
}

intptr_t GetMarginY(LayerRecord*, TextLayerExtension& e, intptr_t, intptr_t) {
    return e.marginY;
}

intptr_t TextClear(LayerRecord* layer, TextLayerExtension& e, intptr_t, intptr_t) {
    std::free(e.text);
    e.text = nullptr;
    e.cursorX = e.cursorY = 0;
    return ClearTextPicture(layer, e);
}

struct NamedCommand {
    const wchar_t* name;
    Command run;
};

// Compared in this order.
const NamedCommand Commands[] = {
    {LAYER_COMMAND_SET_TEXT, SetText},
    {LAYER_COMMAND_GET_TEXT, GetText},
    {LAYER_COMMAND_ADD_TEXT, AddText},
    {LAYER_COMMAND_SET_TEXT_POS, SetTextPos},
    {LAYER_COMMAND_GET_TEXT_POS, GetTextPos},
    {LAYER_COMMAND_SET_TEXT_COLOR, SetTextColor},
    {LAYER_COMMAND_GET_TEXT_COLOR, GetTextColor},
    {LAYER_COMMAND_SET_SHADOW_COLOR, SetShadowColor},
    {LAYER_COMMAND_GET_SHADOW_COLOR, GetShadowColor},
    {LAYER_COMMAND_SET_FONT, SetFont},
    {LAYER_COMMAND_GET_FONT, GetFont},
    {LAYER_COMMAND_SET_MARGIN, SetMargin},
    {LAYER_COMMAND_GET_MARGIN_X, GetMarginX},
    {LAYER_COMMAND_GET_MARGIN_Y, GetMarginY},
    {LAYER_COMMAND_TEXT_CLEAR, TextClear},
};

} // namespace

intptr_t BRACKWEN_CALL TextLayerInvoke(LayerRecord* layer, const wchar_t* command, intptr_t a,
                                       intptr_t b) {
    if (!layer || !command)
        return 0;
    TextLayerExtension& extension = *TextLayerExtensionOf(layer);
    for (const NamedCommand& known : Commands) {
        // The whole name has to match, up to the maximum length; a longer command that merely
        // begins with a known name does not.
        if (std::wcsncmp(command, known.name, LAYER_COMMAND_MAX_LENGTH) == 0)
            return known.run(layer, extension, a, b);
    }
    // Whatever the base is asked finds the pixels given back.
    CloseTextLock(layer);
    return extension.baseInvoke ? extension.baseInvoke(layer, command, a, b) : 0;
}
