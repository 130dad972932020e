// The benchmarks' scripter module: records each frame's start, draws a full-frame layer
// onto the root layer as often as the run asks and works on for as long as it asks.
#include <windows.h>

#include "Brackwen.h"
#include "BenchShared.h"

namespace {
BenchRun* run = nullptr;
LayerRecord* root = nullptr;
LayerRecord* picture = nullptr;
double end = 0;
} // namespace

extern "C" {

int __cdecl Initialize(intptr_t argument, LayerRecord* rootLayer) {
    run = reinterpret_cast<BenchRun*>(argument);
    root = rootLayer;
    picture = CreateLayer(L"", 0, 0, 1280, 720);
    if (!run || !root || !picture)
        return 0;
    // The same pixels as the plain loop's picture.
    if (auto* rows = reinterpret_cast<uint32_t**>(picture->Invoke(picture, L"GetLineBuffer", 0, 0)))
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                rows[y][x] = BenchPicturePixel;
    run->frames = 0;
    end = BenchNowMs() + run->seconds * 1000;
    return 1;
}

void __cdecl Terminate() {
    DestroyLayer(picture);
    picture = nullptr;
}

int __cdecl UpdateFrame() {
    const double now = BenchNowMs();
    if (run->frames < BenchRun::MaxFrames)
        run->frameStarts[run->frames++] = now;
    for (int i = 0; i < run->drawsPerFrame; ++i)
        DrawLayer(root, picture);
    while (BenchNowMs() - now < run->workMs) {
    }
    return now < end ? 1 : 0;
}
}
