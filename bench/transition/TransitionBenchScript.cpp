// The transition benchmark's scripter module: draws the same full-frame picture every frame
// and runs the benchmark's segments one after another, each with its own transition kept
// running throughout; frames are counted once the segment's transition is under way.
#include <windows.h>

#include "Brackwen.h"
#include "TransitionBenchShared.h"

namespace {
TransitionBenchRun* run = nullptr;
LayerRecord* root = nullptr;
LayerRecord* picture = nullptr;
int current = 0;

enum class Stage { Enter, Begin, Warm, Measure };
Stage stage = Stage::Enter;
int warmFrames = 0;

// Long enough that no transition ends within a segment: the effect's cost is measured.
constexpr uint32_t TransitionMilliseconds = 600000;
// Frames left out after a transition began: its snapshot and the first frame of the effect.
constexpr int WarmFrames = 3;
} // namespace

extern "C" {

int __cdecl Initialize(intptr_t argument, LayerRecord* rootLayer) {
    run = reinterpret_cast<TransitionBenchRun*>(argument);
    root = rootLayer;
    picture = CreateLayer(nullptr, 0, 0, 1280, 720);
    if (!run || !root || !picture || run->count <= 0)
        return 0;
    const RECT whole = {0, 0, 1280, 720};
    FillRectLayer(picture, &whole, TransitionBenchScenePixel);
    current = 0;
    stage = Stage::Enter;
    return 1;
}

void __cdecl Terminate() {
    DestroyLayer(picture);
    picture = nullptr;
}

int __cdecl UpdateFrame() {
    const double now = BenchNowMs();
    DrawLayer(root, picture);
    TransitionBenchSegment& segment = run->segments[current];
    switch (stage) {
    case Stage::Enter:
        // The previous segment's transition goes in this frame.
        EndTransition();
        stage = Stage::Begin;
        break;
    case Stage::Begin:
        if (!WaitTransition())
            break;
        if (segment.transitionType >= 0) {
            SetTransitionType(segment.transitionType);
            BeginTransition(TransitionMilliseconds);
        }
        warmFrames = WarmFrames;
        stage = Stage::Warm;
        break;
    case Stage::Warm:
        if (--warmFrames > 0)
            break;
        segment.start = now;
        segment.frames = 0;
        stage = Stage::Measure;
        [[fallthrough]];
    case Stage::Measure:
        ++segment.frames;
        segment.end = now;
        if (now - segment.start >= run->secondsPerSegment * 1000) {
            stage = Stage::Enter;
            if (++current == run->count)
                return 0;
        }
        break;
    }
    return 1;
}
}
