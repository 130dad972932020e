// The input benchmark's scripter module: every frame draws a full-frame layer onto the root
// layer and then works on until its frame has overrun the slot, as a heavy scene does.
#include "Brackwen.h"
#include "InputShared.h"

namespace {
InputRun* run = nullptr;
LayerRecord* root = nullptr;
LayerRecord* picture = nullptr;
double end = 0;
} // namespace

extern "C" {

int __cdecl Initialize(intptr_t argument, LayerRecord* rootLayer) {
    run = reinterpret_cast<InputRun*>(argument);
    root = rootLayer;
    if (!run || !root)
        return 0;
    picture = CreateLayer(nullptr, 0, 0, 1280, 720);
    FillRectLayer(picture, nullptr, 0xFF336699u);
    run->frames = 0;
    run->started = true;
    end = BenchNowMs() + run->seconds * 1000;
    return 1;
}

void __cdecl Terminate() {
    DestroyLayer(picture);
    picture = nullptr;
}

int __cdecl UpdateFrame() {
    const double now = BenchNowMs();
    if (run->frames < InputRun::MaxFrames)
        run->frameStarts[run->frames++] = now;
    DrawLayer(root, picture);
    while (BenchNowMs() - now < run->frameWork) {
    }
    return now < end ? 1 : 0;
}
}
