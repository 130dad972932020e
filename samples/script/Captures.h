#pragma once

#include "BrackwenLayer.h"

#include <string>

// Pictures of finished frames, written as BMP files under "captures/" in the game folder.
// The engine copies a frame at the end of the frame that asked for it; the file is written
// in the next frame.
class Captures {
public:
    // From UpdateFrame: the frame now being drawn is captured as captures/name.
    void Request(const std::wstring& name);
    // At the start of UpdateFrame: writes what the previous frame asked for.
    void Collect();
    // At the end of UpdateFrame.
    void AfterDraw(LayerRecord* root);
    bool Pending() const { return !pending_.empty(); }

private:
    std::wstring pending_;
    bool requested_ = false;
};
