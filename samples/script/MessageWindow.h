#pragma once

#include "LayerSet.h"

#include <string>

// The message window at the bottom of the frame: a dark translucent box and a text layer on
// which a message appears character by character.
class MessageWindow {
public:
    void Create(LayerSet& layers);
    void Show(const wchar_t* message);
    // Reveals up to count more characters.
    void Reveal(int count);
    void RevealAll() { Reveal(static_cast<int>(message_.size())); }
    bool Revealed() const { return shown_ >= message_.size(); }
    void Draw(LayerRecord* root) const;

private:
    LayerRecord* box_ = nullptr;
    LayerRecord* text_ = nullptr;
    std::wstring message_;
    size_t shown_ = 0;
    int line_ = 0;
};
