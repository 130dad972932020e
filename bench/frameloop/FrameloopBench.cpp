// The engine's frame loop on the GDI frame buffer at 1280 x 720 with a benchmark scripter
// module: paced at 55 FPS, and unpaced against plain loops doing the same GDI work.
#include <windows.h>
#include <mmsystem.h>

#include "Brackwen.h"
#include "BenchShared.h"
#include "BenchWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

// One run of the real engine; the frame starts land in run.frameStarts.
void RunEngine(BenchRun& run, unsigned fps) {
    SetMaxFPS(fps);
    if (!InitializeScripter(reinterpret_cast<intptr_t>(&run))) {
        std::printf("InitializeScripter failed\n");
        return;
    }
    RunBenchMessageLoop();
    TerminateScripter();
}

struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ kept = nullptr;
    explicit Dib(uint32_t colour) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        kept = SelectObject(dc, bitmap);
        std::fill_n(static_cast<uint32_t*>(bits), Width * Height, colour);
    }
    ~Dib() {
        SelectObject(dc, kept);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// The same GDI work without the engine: draws between two DIB sections and a copy into
// the window's DC each frame. On a thread of its own while the window's thread answers its
// messages, as the engine's frame thread and the program's thread do, it is the fastest
// plain program for the same pixels; on the window's thread between its messages, as first
// written, it also pays for showing every frame at once, which the engine's frames are not
// made to wait for.
struct PlainLoop {
    HWND window;
    int draws;
    double seconds;
    int frames = 0;
    double spent = 0;
};

DWORD WINAPI PlainFrames(void* argument) {
    PlainLoop& l = *static_cast<PlainLoop*>(argument);
    Dib frame(0xFF000000), picture(BenchPicturePixel);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const double begin = BenchNowMs();
    while (BenchNowMs() - begin < l.seconds * 1000) {
        for (int i = 0; i < l.draws; ++i)
            AlphaBlend(frame.dc, 0, 0, Width, Height, picture.dc, 0, 0, Width, Height, blend);
        HDC target = GetDC(l.window);
        BitBlt(target, 0, 0, Width, Height, frame.dc, 0, 0, SRCCOPY);
        ReleaseDC(l.window, target);
        ValidateRect(l.window, nullptr);
        ++l.frames;
    }
    l.spent = BenchNowMs() - begin;
    return 0;
}

double PlainLoopOnWindowThreadFps(HWND window, int draws, double seconds) {
    Dib frame(0xFF000000), picture(BenchPicturePixel);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    int frames = 0;
    const double begin = BenchNowMs();
    while (BenchNowMs() - begin < seconds * 1000) {
        for (int i = 0; i < draws; ++i)
            AlphaBlend(frame.dc, 0, 0, Width, Height, picture.dc, 0, 0, Width, Height, blend);
        HDC target = GetDC(window);
        BitBlt(target, 0, 0, Width, Height, frame.dc, 0, 0, SRCCOPY);
        ReleaseDC(window, target);
        ValidateRect(window, nullptr);
        ++frames;
        PumpBenchMessages();
    }
    return frames * 1000.0 / (BenchNowMs() - begin);
}

double PlainLoopOnOwnThreadFps(HWND window, int draws, double seconds) {
    PlainLoop loop{window, draws, seconds};
    HANDLE thread = CreateThread(nullptr, 0, &PlainFrames, &loop, 0, nullptr);
    if (!thread)
        return 0;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        PumpBenchMessages();
    CloseHandle(thread);
    return loop.spent > 0 ? loop.frames * 1000.0 / loop.spent : 0;
}

// Frames per second from frame first on.
double RateOf(const BenchRun& run, int first = 0) {
    if (run.frames - first < 2)
        return 0;
    return (run.frames - first - 1) * 1000.0 /
           (run.frameStarts[run.frames - 1] - run.frameStarts[first]);
}

// The paced figures leave out the first frames: in them the pacer catches up the time that
// InitializeScripter took.
constexpr int WarmUpFrames = 10;

} // namespace

int main() {
    timeBeginPeriod(1);
    HWND window = MakeBenchWindow(L"FrameloopBench", Width, Height);
    SetScripterModule(L"BenchScript.dll");
    SetSoundModule(L"NoSound.dll");
    SetPluginPath(L"./plugin/");
    InitializeDesplay(window, 1);
    SetEnlargeMode(1);
    SetWindowMode(0);
    SetFrameSize(Width, Height);

    std::vector<double> starts(BenchRun::MaxFrames);
    BenchRun run;
    run.frameStarts = starts.data();

    // (a) paced at 55 FPS for 10 s.
    run.seconds = 10;
    run.drawsPerFrame = 0;
    RunEngine(run, 55);
    // Deviation from the slot grid, aligned on the earliest frame relative to it: frames on
    // time start at their slot, late ones after it.
    std::vector<double> deviation;
    double offset = 1e300;
    for (int k = WarmUpFrames; k < run.frames; ++k)
        offset = std::min(offset, starts[k] - k * (1000.0 / 55));
    for (int k = WarmUpFrames; k < run.frames; ++k)
        deviation.push_back(starts[k] - k * (1000.0 / 55) - offset);
    std::sort(deviation.begin(), deviation.end());
    if (!deviation.empty())
        std::printf("paced 55 FPS, 10 s: measured/target %.4f, frame-start deviation p99 %.2f ms "
                    "(median %.2f ms), %d frames after a warm-up of %d left out\n",
                    RateOf(run, WarmUpFrames) / 55, deviation[deviation.size() * 99 / 100],
                    deviation[deviation.size() / 2], run.frames - WarmUpFrames, WarmUpFrames);

    // (b) unpaced, against the plain loops, in the same window; runs alternate so that all
    // see the same machine, and the medians are compared.
    for (int draws : {0, 20}) {
        std::vector<double> engine, own, onWindow;
        for (int round = 0; round < 5; ++round) {
            run.seconds = 2;
            run.drawsPerFrame = draws;
            RunEngine(run, 0);
            engine.push_back(RateOf(run));
            own.push_back(PlainLoopOnOwnThreadFps(window, draws, 2));
            onWindow.push_back(PlainLoopOnWindowThreadFps(window, draws, 2));
        }
        auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const double e = median(engine), o = median(own), w = median(onWindow);
        std::printf("unpaced, %2d full-frame draws (medians of 5): engine %.1f FPS; plain loop on "
                    "a thread of its own %.1f FPS, ratio %.3f; plain loop on the window's thread "
                    "%.1f FPS, ratio %.3f\n",
                    draws, e, o, o > 0 ? e / o : 0, w, w > 0 ? e / w : 0);
    }

    TerminateDesplay();
    timeEndPeriod(1);
    return 0;
}
