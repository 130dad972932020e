// Input latency while every frame overruns its slot: a handler thread of the script enters
// the root-layer lock's critical section every 20 to 50 ms for 10 s, as a module's mouse
// handler does, and each wait is measured. The baseline is the frame itself, measured in the
// same run: the lock is held through UpdateFrame and the present, so a frame's length is
// the floor of a wait. Under each frame buffer that can be made here.
#include <windows.h>
#include <mmsystem.h>

#include "BenchWindow.h"
#include "Brackwen.h"
#include "BenchShared.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr unsigned MaxFps = 55;
// Past the 18 ms slot at 55 FPS: no frame sleeps.
constexpr double FrameWorkMs = 24;

double At(const std::vector<double>& sorted, double share) {
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * share))];
}

// Waits for the lock from another thread until told to stop; the milliseconds of each wait.
std::vector<double> Handler(const std::atomic<bool>& stop) {
    auto* lock = reinterpret_cast<RecursiveLockRecord*>(GetRootLayerLock());
    std::mt19937 random(21);
    std::uniform_int_distribution<int> pause(20, 50);
    std::vector<double> waits;
    while (!stop) {
        Sleep(pause(random));
        const double asked = BenchNowMs();
        EnterCriticalSection(&lock->criticalSection);
        waits.push_back(BenchNowMs() - asked);
        LeaveCriticalSection(&lock->criticalSection);
    }
    return waits;
}

} // namespace

int main() {
    timeBeginPeriod(1);
    HWND window = MakeBenchWindow(L"InputBench", Width, Height);
    SetScripterModule(L"BenchScript.dll");
    SetSoundModule(L"NoSound.dll");
    SetPluginPath(L"./plugin/");

    std::vector<double> starts(BenchRun::MaxFrames);
    for (const BenchFrameBuffer& buffer : BenchFrameBuffers) {
        OpenBenchFrameBuffer(window, buffer, Width, Height);
        SetMaxFPS(MaxFps);
        BenchRun run;
        run.frameStarts = starts.data();
        run.seconds = 10;
        run.workMs = FrameWorkMs;
        std::atomic<bool> stop{false};
        std::vector<double> waits;
        bool ran = false;
        if (InitializeScripter(reinterpret_cast<intptr_t>(&run))) {
            ran = true;
            std::thread handler([&] { waits = Handler(stop); });
            RunBenchMessageLoop();
            stop = true;
            handler.join();
            TerminateScripter();
        }
        TerminateDesplay();
        if (!ran || run.frames < 10 || waits.empty()) {
            std::printf("%-8s frame buffer: could not run here\n", buffer.name);
            continue;
        }
        std::vector<double> frames;
        for (int k = 1; k < run.frames; ++k)
            frames.push_back(starts[k] - starts[k - 1]);
        std::sort(frames.begin(), frames.end());
        std::sort(waits.begin(), waits.end());
        const double frame = At(frames, 0.5);
        const double goal = 1.1 * frame + 2;
        const double p99 = At(waits, 0.99);
        std::printf("%-8s frame buffer, %u FPS wanted, every frame overrunning (%.0f ms of work), "
                    "%u waits in %d frames:\n"
                    "  median frame %.2f ms (baseline; p99 %.2f ms, slot %.2f ms)\n"
                    "  wait p50 %.2f ms, p99 %.2f ms, max %.2f ms\n"
                    "  p99 / (1.1 x frame + 2 ms) %.3f (goal <= 1), max / (3 frames) %.3f "
                    "(goal <= 1)\n",
                    buffer.name, MaxFps, FrameWorkMs, static_cast<unsigned>(waits.size()),
                    run.frames, frame, At(frames, 0.99), 1000.0 / MaxFps, At(waits, 0.5), p99,
                    waits.back(), p99 / goal, waits.back() / (3 * frame));
    }
    timeEndPeriod(1);
    return 0;
}
