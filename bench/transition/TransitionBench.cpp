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
constexpr int Rounds = 12;
constexpr double Seconds = 1;
const char* const Names[] = {"no transition", "cross-fade", "stencil columns"};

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

    // One session of the engine; rounds alternate between the three kinds so that all see
    // the same machine.
    const int32_t types[] = {-1, 0, 1};
    TransitionBenchRun run;
    run.secondsPerSegment = Seconds;
    for (int round = 0; round < Rounds; ++round)
        for (int32_t type : types)
            run.segments[run.count++].transitionType = type;
    if (!InitializeScripter(reinterpret_cast<intptr_t>(&run))) {
        std::printf("InitializeScripter failed\n");
        return 1;
    }
    RunBenchMessageLoop();
    TerminateScripter();
    // Each round's transitions are set against its own stretch without one: the machine's
    // load changes less between neighbouring stretches than over the whole run.
    std::vector<double> rates[3], ratios[3];
    for (int round = 0; round < Rounds; ++round) {
        const double none = run.segments[3 * round].Rate();
        for (int i = 0; i < 3; ++i) {
            const double rate = run.segments[3 * round + i].Rate();
            rates[i].push_back(rate);
            ratios[i].push_back(none > 0 ? rate / none : 0);
        }
    }
    std::printf("%s frame buffer, %d x %d, unpaced, %d rounds of %.0f s stretches, medians:\n",
                gdi ? "GDI" : "Direct3D", Width, Height, Rounds, Seconds);
    for (int i = 0; i < 3; ++i)
        std::printf("  %-16s %7.1f FPS, ratio to no transition in the same round %.3f\n", Names[i],
                    Median(rates[i]), Median(ratios[i]));

    TerminateDesplay();
    timeEndPeriod(1);
    return 0;
}
