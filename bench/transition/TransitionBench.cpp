// Frames per second at 1280 x 720 during a cross-fade and during a stencil transition,
// against the same scene without a transition, unpaced, in the same run. Direct3D frame
// buffer with the texture layers by default; "gdi" as argument runs the GDI frame buffer.
#include <windows.h>
#include <mmsystem.h>

#include "Brackwen.h"
#include "BenchWindow.h"
#include "TransitionBenchShared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Rounds = 5;
constexpr double Seconds = 2;

// One unpaced run of the engine; its frame rate, 0 when it did not run.
double RunEngine(int32_t transitionType) {
    TransitionBenchRun run;
    run.transitionType = transitionType;
    run.seconds = Seconds;
    if (!InitializeScripter(reinterpret_cast<intptr_t>(&run))) {
        std::printf("InitializeScripter failed\n");
        return 0;
    }
    RunBenchMessageLoop();
    TerminateScripter();
    if (run.frames < 2 || run.lastFrame <= run.firstFrame)
        return 0;
    return (run.frames - 1) * 1000.0 / (run.lastFrame - run.firstFrame);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const bool gdi = argc > 1 && std::strcmp(argv[1], "gdi") == 0;
    timeBeginPeriod(1);
    HWND window = MakeBenchWindow(L"TransitionBench", Width, Height);
    SetScripterModule(L"TransitionBenchScript.dll");
    SetSoundModule(L"NoSound.dll");
    SetPluginPath(L"./plugin/");
    SetLayerModule(gdi ? L"" : L"Pellumar");
    InitializeDesplay(window, gdi ? 1 : 3);
    SetEnlargeMode(1);
    SetWindowMode(0);
    SetFrameSize(Width, Height);
    SetMaxFPS(0);

    // Rounds alternate between the three runs so that all see the same machine.
    const int32_t types[] = {-1, 0, 1};
    std::vector<double> rates[3];
    for (int round = 0; round < Rounds; ++round)
        for (int i = 0; i < 3; ++i)
            rates[i].push_back(RunEngine(types[i]));
    const double none = Median(rates[0]);
    const char* names[] = {"no transition", "cross-fade", "stencil columns"};
    std::printf("%s frame buffer, %d x %d, unpaced, medians of %d runs of %.0f s:\n",
                gdi ? "GDI" : "Direct3D", Width, Height, Rounds, Seconds);
    for (int i = 0; i < 3; ++i) {
        const double rate = Median(rates[i]);
        std::printf("  %-16s %7.1f FPS, ratio to no transition %.3f\n", names[i], rate,
                    none > 0 ? rate / none : 0);
    }

    TerminateDesplay();
    timeEndPeriod(1);
    return 0;
}
