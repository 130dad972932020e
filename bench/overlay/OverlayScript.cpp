// The overlay benchmark's scripter module: switches the overlay between its phases and
// measures the frames of each. It draws nothing itself, so that a frame costs the engine's
// own work plus the overlay's.
#include "Brackwen.h"
#include "OverlayShared.h"

#include <initializer_list>

namespace {

OverlayRun* run = nullptr;
int phase = 0;
double phaseStart = 0;
double firstFrame = 0;
double lastFrame = 0;
int frames = 0;

void Show(int kind) {
    for (int flag : {0, 1, 3, 4, 5, 6}) {
        const bool on = kind == OverlayRun::Shown || (kind == OverlayRun::ShownSteady && flag != 1);
        SetDebugInfoFlag(flag, on ? 1 : 0);
    }
}

void BeginPhase(double now) {
    Show(phase % OverlayRun::PhaseKinds);
    phaseStart = now;
    frames = 0;
}

} // namespace

extern "C" {

// Without a root layer there is no frame buffer to measure.
int __cdecl Initialize(intptr_t argument, LayerRecord* root) {
    run = reinterpret_cast<OverlayRun*>(argument);
    if (!run || !root)
        return 0;
    run->started = true;
    phase = 0;
    BeginPhase(BenchNowMs());
    return 1;
}

void __cdecl Terminate() {
    Show(OverlayRun::Hidden);
}

int __cdecl UpdateFrame() {
    const double now = BenchNowMs();
    // The first frame of a phase still shows the previous one's overlay: it is not counted.
    if (frames++ == 1)
        firstFrame = now;
    lastFrame = now;
    if (now - phaseStart < run->phaseSeconds * 1000)
        return 1;
    if (frames > 3)
        run->frameMs[phase / OverlayRun::PhaseKinds][phase % OverlayRun::PhaseKinds] =
            (lastFrame - firstFrame) / (frames - 2);
    if (++phase == OverlayRun::Cycles * OverlayRun::PhaseKinds)
        return 0;
    BeginPhase(now);
    return 1;
}
}
