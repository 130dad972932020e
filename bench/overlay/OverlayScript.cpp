// The overlay benchmark's scripter module: counts frames and draws nothing itself, so that
// the frame's cost is the engine's own plus the overlay's.
#include "Brackwen.h"
#include "OverlayShared.h"

namespace {
OverlayRun* run = nullptr;
double end = 0;
} // namespace

extern "C" {

// Without a root layer there is no frame buffer to measure.
int __cdecl Initialize(intptr_t argument, LayerRecord* root) {
    run = reinterpret_cast<OverlayRun*>(argument);
    if (!run || !root)
        return 0;
    run->frames = 0;
    end = BenchNowMs() + run->seconds * 1000;
    return 1;
}

void __cdecl Terminate() {}

int __cdecl UpdateFrame() {
    const double now = BenchNowMs();
    if (run->frames++ == 0)
        run->firstFrame = now;
    run->lastFrame = now;
    return now < end ? 1 : 0;
}
}
