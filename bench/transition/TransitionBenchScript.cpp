// The transition benchmark's scripter module: draws the same full-frame picture every frame
// and, when the run asks for one, keeps a long transition of one type running throughout.
#include <windows.h>

#include "Brackwen.h"
#include "TransitionBenchShared.h"

namespace {
TransitionBenchRun* run = nullptr;
LayerRecord* root = nullptr;
LayerRecord* picture = nullptr;
double end = 0;
// Long enough that the phase spans its whole range only over many runs: the effect's cost
// is measured, not its end.
constexpr uint32_t TransitionMilliseconds = 600000;
} // namespace

extern "C" {

int __cdecl Initialize(intptr_t argument, LayerRecord* rootLayer) {
    run = reinterpret_cast<TransitionBenchRun*>(argument);
    root = rootLayer;
    picture = CreateLayer(nullptr, 0, 0, 1280, 720);
    if (!run || !root || !picture)
        return 0;
    const RECT whole = {0, 0, 1280, 720};
    FillRectLayer(picture, &whole, TransitionBenchScenePixel);
    run->frames = 0;
    end = BenchNowMs() + run->seconds * 1000;
    return 1;
}

void __cdecl Terminate() {
    DestroyLayer(picture);
    picture = nullptr;
    // The next run begins without a transition pending.
    EndTransition();
}

int __cdecl UpdateFrame() {
    const double now = BenchNowMs();
    if (run->frames == 0)
        run->firstFrame = now;
    run->lastFrame = now;
    ++run->frames;
    DrawLayer(root, picture);
    if (run->transitionType >= 0 && WaitTransition()) {
        SetTransitionType(run->transitionType);
        BeginTransition(TransitionMilliseconds);
    }
    return now < end ? 1 : 0;
}
}
