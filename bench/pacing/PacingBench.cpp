// The real frame pacer at 55 FPS against the loop a program would write itself for the same
// job, sleeping to the next slot of a fixed grid, with light and heavy frames.
#include "BenchClock.h"
#include "pacing/FrameStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <windows.h>
#include <mmsystem.h>

namespace {

constexpr uint32_t Fps = 55;
// About 18.18 ms, so a 15 ms frame still leaves some 3 ms to wait.
constexpr double SlotMs = 1000.0 / Fps;
constexpr double RunSeconds = 10.0;

// FILETIME counts 100 ns units in two 32-bit halves: the high half is scaled by 2^32, and 10,000
// units make a millisecond.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](FILETIME f) {
        return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// Spins instead of sleeping, so the frame keeps the processor busy as real work would.
void Work(double ms) {
    const double end = BenchNowMs() + ms;
    while (BenchNowMs() < end) {
    }
}

struct Result {
    double rateRatio;
    double medianDeviation;
    double p99Deviation;
    double waitCpuPerFrame;
};

// CPU time is read just before and after wait, which keeps the spinning in Work out of the waiting
// cost.
template <typename Wait> Result Measure(double workMs, Wait wait) {
    std::vector<double> starts;
    double waitCpu = 0;
    const double begin = BenchNowMs();
    while (BenchNowMs() - begin < RunSeconds * 1000) {
        starts.push_back(BenchNowMs());
        Work(workMs);
        const double cpu = ThreadCpuMs();
        wait();
        waitCpu += ThreadCpuMs() - cpu;
    }
    // n starts enclose n - 1 intervals: 551 starts over 10,000 ms are 55 frames a second, a ratio
    // of 1.
    const double span = starts.back() - starts.front();
    const size_t frames = starts.size();
    std::vector<double> deviation;
    // The grid is anchored at the first start, so small errors add up: 0.01 ms too long per frame
    // puts frame 500 off by 5 ms.
    for (size_t k = 0; k < frames; ++k)
        deviation.push_back(std::fabs(starts[k] - (starts.front() + k * SlotMs)));
    std::sort(deviation.begin(), deviation.end());
    return {((frames - 1) * 1000.0 / span) / Fps, deviation[frames / 2],
            deviation[std::min(frames - 1, frames * 99 / 100)], waitCpu / frames};
}

void Print(const char* name, const Result& r) {
    std::printf("%-24s rate/target %.4f   slot deviation median %6.2f ms  p99 %6.2f ms   "
                "wait CPU %.3f ms/frame\n",
                name, r.rateRatio, r.medianDeviation, r.p99Deviation, r.waitCpuPerFrame);
}

} // namespace

int main() {
    timeBeginPeriod(1);
    for (double work : {2.0, 15.0}) {
        FrameStatistics statistics;
        statistics.SetMaxFps(Fps);
        const Result paced = Measure(work, [&] { WaitForNextFrame(statistics); });
        // The baseline keeps the same grid of slots: it sleeps what is left of the current one.
        double next = 0;
        const Result plain = Measure(work, [&] {
            const double now = BenchNowMs();
            // Zero marks the first call, which comes after the work; subtracting it finds the
            // frame's start. With 2 ms of work and now = 102, the next slot is 118.18 and Sleep
            // gets 16.
            next = next == 0 ? now + SlotMs - work : next + SlotMs;
            if (next > now)
                Sleep(static_cast<DWORD>(next - now));
            else
                next = now;
        });
        char name[64];
        std::snprintf(name, sizeof name, "pacer, %2.0f ms frames", work);
        Print(name, paced);
        std::snprintf(name, sizeof name, "Sleep to slot, %2.0f ms", work);
        Print(name, plain);
        std::printf("  pacer rate over baseline rate: %.4f\n", paced.rateRatio / plain.rateRatio);
    }
    timeEndPeriod(1);
    return 0;
}
