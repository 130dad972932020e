// Frames per second at 1280 x 720 during a cross-fade and during a stencil transition,
// against the same scene without a transition, unpaced, in the same run. Direct3D frame
// buffer with the texture layers by default; "gdi" as argument runs the GDI frame buffer.
#include <windows.h>
#include <mmsystem.h>

#include "Brackwen.h"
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

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_USER:
        NotifyFrameBuffer();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

HWND MakeWindow() {
    WNDCLASSW c = {};
    c.lpfnWndProc = &Procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"TransitionBench";
    RegisterClassW(&c);
    RECT r = {0, 0, Width, Height};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRectEx(&r, style, FALSE, 0);
    HWND window =
        CreateWindowExW(0, c.lpszClassName, L"bench", style | WS_VISIBLE, 0, 0, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, c.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

// One unpaced run of the engine; its frame rate, 0 when it did not run.
double RunEngine(int32_t transitionType) {
    TransitionBenchRun run;
    run.transitionType = transitionType;
    run.seconds = Seconds;
    if (!InitializeScripter(reinterpret_cast<intptr_t>(&run))) {
        std::printf("InitializeScripter failed\n");
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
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
    HWND window = MakeWindow();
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
