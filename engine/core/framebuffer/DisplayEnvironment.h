#pragma once

#include <windows.h>

// What the frame buffers ask of the display: the desktop's metrics, its modes and the
// switch between them. Tests put a desktop of their own in place of the real one.
struct DisplayEnvironment {
    // BITSPIXEL, HORZRES and VERTRES of the window's device context.
    void (*desktopMetrics)(HWND window, int& depth, int& width, int& height);
    BOOL (*enumDisplaySettings)(DWORD index, DEVMODEW* mode);
    LONG (*changeDisplaySettings)(DEVMODEW* mode, DWORD flags);
    int (*systemMetrics)(int index);
    // HORZRES and VERTRES only: read every frame, where each query costs.
    void (*screenSize)(HWND window, int& width, int& height);
};

extern const DisplayEnvironment SystemDisplayEnvironment;

// The environment in use; SystemDisplayEnvironment unless a test replaced it.
const DisplayEnvironment& CurrentDisplayEnvironment();
void SetDisplayEnvironment(const DisplayEnvironment* environment);
