#pragma once

// A program window for the benchmarks: it answers the engine as the game's program does
// (WM_USER with NotifyFrameBuffer, WM_DESTROY with the end of the message loop).

#include <windows.h>

#include "BrackwenDisplay.h"
#include "BrackwenSettings.h"

inline LRESULT CALLBACK BenchWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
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

// A shown window with a client area of width × height, answering as the program's window
// unless given another procedure.
inline HWND MakeBenchWindow(const wchar_t* className, int width, int height,
                            WNDPROC procedure = &BenchWindowProcedure) {
    WNDCLASSW c = {};
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = className;
    RegisterClassW(&c);
    RECT r = {0, 0, width, height};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRectEx(&r, style, FALSE, 0);
    HWND window =
        CreateWindowExW(0, c.lpszClassName, L"bench", style | WS_VISIBLE, 0, 0, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, c.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

// Handles the messages waiting, for benchmarks that draw between them.
inline void PumpBenchMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Runs the program's message loop until the engine's WM_DESTROY ends it.
inline void RunBenchMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The frame buffers a benchmark can run under here: GDI with the built-in layer, and
// Direct3D with the texture layer module.
struct BenchFrameBuffer {
    int mode;
    const wchar_t* layerModule;
    const char* name;
};
constexpr BenchFrameBuffer BenchFrameBuffers[] = {{1, L"", "GDI"}, {3, L"Pellumar", "Direct3D"}};

// Opens one on the window, windowed, showing a frame of width x height one to one.
inline void OpenBenchFrameBuffer(HWND window, const BenchFrameBuffer& buffer, int width,
                                 int height) {
    SetLayerModule(buffer.layerModule);
    InitializeDesplay(window, buffer.mode);
    SetEnlargeMode(1);
    SetWindowMode(0);
    SetFrameSize(width, height);
}
