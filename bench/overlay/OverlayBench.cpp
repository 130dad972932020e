// The cost of the debug overlay: unpaced frames at 1280 x 720 with every overlay block shown
// against the overlay hidden (its layer still filled every frame), in phases that alternate
// within one run of the frame loop, under each frame buffer that can be made here. Unpaced,
// the measured rate and so the status line change almost every frame; a third phase leaves
// the status line out.
#include <windows.h>
#include <mmsystem.h>

#include "Brackwen.h"
#include "OverlayShared.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr double PhaseSeconds = 1;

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
    c.lpszClassName = L"OverlayBench";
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

// One run of the frame loop through every phase; false when it did not start.
bool RunPhases(OverlayRun& run) {
    run.phaseSeconds = PhaseSeconds;
    if (!InitializeScripter(reinterpret_cast<intptr_t>(&run)))
        return false;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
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
    HWND window = MakeWindow();
    SetScripterModule(L"OverlayScript.dll");
    SetSoundModule(L"NoSound.dll");
    SetPluginPath(L"./plugin/");
    SetMaxFPS(0);
    SetDebugInfoSize(400, 200);

    const struct {
        int mode;
        const wchar_t* layerModule;
        const char* name;
    } buffers[] = {{1, L"", "GDI"}, {3, L"Pellumar", "Direct3D"}};
    for (const auto& buffer : buffers) {
        SetLayerModule(buffer.layerModule);
        InitializeDesplay(window, buffer.mode);
        SetEnlargeMode(1);
        SetWindowMode(0);
        SetFrameSize(Width, Height);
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
