// The transition benchmark's scripter module: draws the same full-frame picture every frame
// and runs the session's segments one after another: a stretch without a transition lasts the
// run's milliseconds, a transition is begun with them and its segment lasts until it ends.
// Between pairs of segments it hands the machine over to the plain loop and waits.
#include <windows.h>

#include "Brackwen.h"
#include "TransitionBenchShared.h"

namespace {
TransitionBenchRun* run = nullptr;
LayerRecord* root = nullptr;
LayerRecord* picture = nullptr;
int current = 0;
bool entering = true;
TransitionBenchCounter counter;

// Starts segment `current` in this frame, after the scene was drawn.
void Enter(double now) {
    TransitionBenchSegment& segment = run->segments[current];
    if (segment.transitionType >= 0) {
        SetTransitionType(segment.transitionType);
        BeginTransition(run->milliseconds);
    }
    counter.Begin(segment, now);
}
} // namespace

extern "C" {

int __cdecl Initialize(intptr_t argument, LayerRecord* rootLayer) {
    run = reinterpret_cast<TransitionBenchRun*>(argument);
    root = rootLayer;
    picture = CreateLayer(nullptr, 0, 0, TransitionBenchWidth, TransitionBenchHeight);
    if (!run || !root || !picture || run->count <= 0)
        return 0;
    const RECT whole = {0, 0, TransitionBenchWidth, TransitionBenchHeight};
    FillRectLayer(picture, &whole, TransitionBenchScenePixel);
    current = 0;
    entering = true;
    return 1;
}

void __cdecl Terminate() {
    DestroyLayer(picture);
    picture = nullptr;
}

int __cdecl UpdateFrame() {
    const double now = BenchNowMs();
    DrawLayer(root, picture);
    if (entering) {
        run->HandOver(0);
        Enter(BenchNowMs());
        entering = false;
        return 1;
    }
    const TransitionBenchSegment& segment = run->segments[current];
    const bool over = segment.transitionType >= 0 ? WaitTransition() != 0
                                                  : counter.Measured() >= run->milliseconds;
    if (counter.Frame(now, over)) {
        if (++current % 2 == 0)
            run->HandOver(current / 2);
        if (current == run->count)
            return 0;
        // The previous segment's transition has ended in the frame before: a new one is
        // taken at once.
        Enter(BenchNowMs());
    }
    return 1;
}
}
