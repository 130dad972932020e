/*
 * Shows a message that is typed out in steps. Create must come first and makes both layers, Show
 * keeps its own copy of the message and rewinds, and each Reveal goes on from shown_ until the
 * message ends.
 */
#include "MessageWindow.h"

namespace {
constexpr int BoxX = 40, BoxY = 520, BoxWidth = 1200, BoxHeight = 170;
constexpr int TextX = 80, TextY = 548, TextWidth = 1120, TextHeight = 130;
constexpr int LineHeight = 44;
constexpr uint32_t BoxColour = 0xC0101830;
constexpr uint32_t TextColour = 0xFFFFFFFF;
} // namespace

void MessageWindow::Create(LayerSet& layers) {
    box_ = layers.Create(nullptr, 0, 0, 32, 32);
    FillRectLayer(box_, nullptr, BoxColour);
    text_ = layers.Create(L"Glyphant", TextX, TextY, TextWidth, TextHeight);
    Command(text_, LAYER_COMMAND_SET_TEXT_COLOR, static_cast<intptr_t>(TextColour));
}

void MessageWindow::Show(const wchar_t* message) {
    message_ = message;
    shown_ = 0;
    line_ = 0;
    Command(text_, LAYER_COMMAND_TEXT_CLEAR);
}

void MessageWindow::Reveal(int count) {
    // A newline uses up a step too: with "a\nb", Reveal(2) adds the a, moves to height 44 and
    // leaves the b for the next call.
    for (; count > 0 && shown_ < message_.size(); --count, ++shown_) {
        const wchar_t c = message_[shown_];
        if (c == L'\n') {
            // Each line starts at the left edge, one line lower.
            Command(text_, LAYER_COMMAND_SET_TEXT_POS, 0, ++line_ * LineHeight);
            continue;
        }
        const wchar_t one[2] = {c, 0};
        Command(text_, LAYER_COMMAND_ADD_TEXT, reinterpret_cast<intptr_t>(one));
    }
}

void MessageWindow::Draw(LayerRecord* root) const {
    DrawLayerXYWH(root, box_, BoxX, BoxY, BoxWidth, BoxHeight, 0, 0, 32, 32);
    DrawLayer(root, text_);
}
