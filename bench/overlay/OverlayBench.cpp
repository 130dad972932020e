// The cost of the debug overlay: unpaced frames at 1280 x 720 with every overlay block shown
// against the overlay hidden (its layer still filled every frame), in phases that alternate
// within one run of the frame loop, under each frame buffer that can be made here. Unpaced,
// the measured rate and so the status line change almost every frame; a third phase leaves
// the status line out.
#include <windows.h>
#include <mmsystem.h>

#include "BenchWindow.h"
#include "Brackwen.h"
#include "OverlayShared.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr double PhaseSeconds = 1;

// One run of the frame loop through every phase; false when it did not start.
bool RunPhases(OverlayRun& run) {
    run.phaseSeconds = PhaseSeconds;
    if (!InitializeScripter(reinterpret_cast<intptr_t>(&run)))
        return false;
    RunBenchMessageLoop();
    TerminateScripter();
    return run.started;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    timeBeginPeriod(1);
    HWND window = MakeBenchWindow(L"OverlayBench", Width, Height);
    SetScripterModule(L"OverlayScript.dll");
    SetSoundModule(L"NoSound.dll");
    SetPluginPath(L"./plugin/");
    SetMaxFPS(0);
    SetDebugInfoSize(400, 200);

    for (const BenchFrameBuffer& buffer : BenchFrameBuffers) {
        OpenBenchFrameBuffer(window, buffer, Width, Height);
        OverlayRun run;
        const bool ran = RunPhases(run);
        TerminateDesplay();
        std::vector<double> phases[OverlayRun::PhaseKinds];
        for (const auto& cycle : run.frameMs)
            for (int kind = 0; kind < OverlayRun::PhaseKinds; ++kind)
                phases[kind].push_back(cycle[kind]);
        const double h = Median(phases[OverlayRun::Hidden]);
        const double s = Median(phases[OverlayRun::Shown]);
        const double t = Median(phases[OverlayRun::ShownSteady]);
        if (!ran || h <= 0 || s <= 0 || t <= 0) {
            std::printf("%-8s frame buffer: could not run here\n", buffer.name);
            continue;
        }
        std::printf("%-8s frame buffer, unpaced 1280 x 720, medians of %d phases of %.0f s:\n"
                    "  hidden %.3f ms a frame (baseline)\n"
                    "  shown, every block: %.3f ms, ratio %.3f, overlay +%.3f ms a frame\n"
                    "  shown, every block but the status line: %.3f ms, ratio %.3f, +%.3f ms\n",
                    buffer.name, OverlayRun::Cycles, PhaseSeconds, h, s, s / h, s - h, t, t / h,
                    t - h);
    }
    timeEndPeriod(1);
    return 0;
}
