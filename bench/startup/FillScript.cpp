// The start-up benchmark's least game: one layer of one colour drawn over the whole frame, so
// that the program's and the engine's own start-up are timed without the sample game's work.
#include "Brackwen.h"

#include <atomic>

namespace {
LayerRecord* root = nullptr;
LayerRecord* colour = nullptr;
std::atomic<bool> exiting{false};
} // namespace

extern "C" {
int __cdecl Initialize(intptr_t, LayerRecord* rootLayer) {
    root = rootLayer;
    return 1;
}

int __cdecl UpdateFrame() {
    if (!colour) {
        colour = CreateLayer(nullptr, 0, 0, 32, 32);
        FillRectLayer(colour, nullptr, 0xFF464B8C);
    }
    DrawLayerXYWH(root, colour, 0, 0, 1280, 720, 0, 0, 32, 32);
    return exiting ? 0 : 1;
}

void __cdecl Terminate() {
    DestroyLayer(colour);
    colour = nullptr;
}

void __cdecl OnExit() {
    exiting = true;
}
}
