// The cost of a transition's drawing at 1280 x 720, unpaced: the frames of the cross-fade and
// of one stencil type of each shape (columns, rows, edge bands, centre band) against the same
// scene without a transition, each transition running its whole time. The time a transition
// adds to a frame is set against a floor: a plain Direct3D 9 loop with a window and a device of
// its own, drawing the same scene and doing the same extra work by hand (the snapshot quad;
// the stencil clears, the mask quads and the clipped draw). The engine and the plain loop take
// turns pair by pair in one session, each going first in every other round.
// Direct3D frame buffer with the texture layers by default; "gdi" as argument runs the GDI
// frame buffer, without a floor.
#include <windows.h>
#include <mmsystem.h>

#include "Brackwen.h"
#include "BenchLoad.h"
#include "BenchWindow.h"
#include "PlainTransitionLoop.h"
#include "TransitionBenchShared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 10;
constexpr uint32_t Milliseconds = 300;

struct Kind {
    int32_t type;
    const char* name;
};
// The cross-fade and one stencil type of each shape.
constexpr Kind Kinds[] = {{0, "cross-fade"},
                          {1, "stencil columns"},
                          {3, "stencil rows"},
                          {5, "stencil edge bands"},
                          {7, "stencil centre band"}};
constexpr int KindCount = sizeof Kinds / sizeof Kinds[0];
constexpr int Pairs = Rounds * KindCount;
static_assert(2 * Pairs <= TransitionBenchRun::MaxSegments, "every pair fits in one session");

// Pair p measures kind p % KindCount in round p / KindCount: a stretch without a transition,
// then the transition. Short stretches in many rounds, so that the machine's load, which comes
// and goes, changes little within a pair.
TransitionBenchRun MakeRun() {
    TransitionBenchRun run;
    run.milliseconds = Milliseconds;
    for (int p = 0; p < Pairs; ++p) {
        run.segments[run.count++].transitionType = -1;
        run.segments[run.count++].transitionType = Kinds[p % KindCount].type;
    }
    return run;
}

// The plain side's turns, taken on the frame thread while the engine waits in UpdateFrame.
struct Turns {
    TransitionBenchRun plain = MakeRun();
    PlainTransitionLoop loop;
    bool opened = false, failed = false;

    void RunPair(int pair) {
        if (!opened) {
            opened = true;
            failed = !loop.Open();
        }
        if (!failed)
            failed = !loop.Run(plain, 2 * pair, 2);
    }
    // Before engine pair `next` (and with Pairs after the last): the plain pair of an even round
    // follows the engine's, that of an odd round goes before it.
    static void HandOver(void* context, int next) {
        auto* turns = static_cast<Turns*>(context);
        if (next > 0 && (next - 1) / KindCount % 2 == 0)
            turns->RunPair(next - 1);
        if (next < Pairs && next / KindCount % 2 == 1)
            turns->RunPair(next);
        if (next == Pairs)
            turns->loop.Close();
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One side's figures. When the machine is loaded a whole stretch slows down, a transition's
// and its neighbour's alike: the ratio of the two frame times keeps its value where their
// difference does not. So per kind the median over the rounds of that ratio is taken, and
// the time the transition adds is that ratio applied to the best frame time without one (all
// stretches without a transition are alike, whichever kind they precede).
struct Figures {
    double noneMs = 1e300;
    double ratio[KindCount] = {};
    // The frames that took the snapshot, the best of the rounds.
    double snapshotMs = 1e300;

    double Ms(int kind) const { return noneMs * ratio[kind]; }
    double AddedMs(int kind) const { return Ms(kind) - noneMs; }
};

double Rate(double ms) {
    return ms > 0 ? 1000.0 / ms : 0;
}

Figures Summarise(const TransitionBenchRun& run) {
    Figures f;
    std::vector<double> ratios[KindCount];
    for (int p = 0; p < Pairs; ++p) {
        const double none = run.segments[2 * p].FrameMs();
        const double with = run.segments[2 * p + 1].FrameMs();
        if (none > 0 && with > 0) {
            f.noneMs = std::min(f.noneMs, none);
            ratios[p % KindCount].push_back(with / none);
        }
        f.snapshotMs = std::min(f.snapshotMs, run.segments[2 * p + 1].firstFrameMs);
    }
    for (int k = 0; k < KindCount; ++k)
        f.ratio[k] = Median(ratios[k]);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const bool gdi = argc > 1 && std::strcmp(argv[1], "gdi") == 0;
    timeBeginPeriod(1);
    const std::string loadBefore = BenchLoadAverage();
    HWND window = MakeBenchWindow(L"TransitionBench", TransitionBenchWidth, TransitionBenchHeight);
    SetScripterModule(L"TransitionBenchScript.dll");
    SetSoundModule(L"NoSound.dll");
    SetPluginPath(L"./plugin/");
    SetLayerModule(gdi ? L"" : L"Pellumar");
    InitializeDesplay(window, gdi ? 1 : 3);
    SetEnlargeMode(1);
    SetWindowMode(0);
    SetFrameSize(TransitionBenchWidth, TransitionBenchHeight);
    SetMaxFPS(0);

    TransitionBenchRun engineRun = MakeRun();
    Turns turns;
    if (!gdi) {
        engineRun.handover = &Turns::HandOver;
        engineRun.context = &turns;
    }
    if (!InitializeScripter(reinterpret_cast<intptr_t>(&engineRun))) {
        std::printf("transition: InitializeScripter failed\n");
        return 1;
    }
    RunBenchMessageLoop();
    TerminateScripter();
    TerminateDesplay();
    if (turns.failed) {
        std::printf("transition: the plain Direct3D 9 loop could not make its device\n");
        return 1;
    }

    const Figures engine = Summarise(engineRun);
    const Figures plain = Summarise(turns.plain);
    std::printf(
        "%s frame buffer, %d x %d, unpaced; each transition runs its whole %u ms, the "
        "first %d frames left out; %d rounds: the best frame without a transition, the median "
        "ratio of a transition's frames to those of the stretch before it\n",
        gdi ? "GDI" : "Direct3D", TransitionBenchWidth, TransitionBenchHeight, Milliseconds,
        TransitionBenchWarmFrames, Rounds);
    std::printf("load average before %s, after %s\n", loadBefore.c_str(),
                BenchLoadAverage().c_str());
    std::printf("  %-20s engine %6.1f FPS", "no transition", Rate(engine.noneMs));
    if (!gdi)
        std::printf("; plain Direct3D 9 %6.1f FPS", Rate(plain.noneMs));
    std::printf("\n  %-20s engine %6.2f ms", "snapshot frame", engine.snapshotMs);
    if (!gdi)
        std::printf("; plain Direct3D 9 %6.2f ms", plain.snapshotMs);
    std::printf("\n");
    for (int k = 0; k < KindCount; ++k) {
        std::printf("  %-20s engine %6.1f FPS, %.3f of no transition, adds %.3f ms a frame",
                    Kinds[k].name, Rate(engine.Ms(k)), 1 / engine.ratio[k], engine.AddedMs(k));
        if (!gdi)
            std::printf("; plain %6.1f FPS, adds %.3f ms; engine / plain %.2f (goal <= 1.20)",
                        Rate(plain.Ms(k)), plain.AddedMs(k),
                        plain.AddedMs(k) > 0 ? engine.AddedMs(k) / plain.AddedMs(k) : 0);
        std::printf("\n");
    }
    DestroyWindow(window);
    timeEndPeriod(1);
    return 0;
}
