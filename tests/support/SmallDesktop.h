#pragma once

// A desktop of 640 x 480 with that one mode, for tests whose windows go full screen: they stay
// off the real desktop, which other tests share.

#include "framebuffer/DisplayEnvironment.h"

#include <windows.h>

inline const DisplayEnvironment SmallDesktop = {
    [](HWND, int& depth, int& width, int& height) {
        depth = 32;
        width = 640;
        height = 480;
    },
    [](DWORD index, DEVMODEW* mode) -> BOOL {
        if (index > 0)
            return FALSE;
        mode->dmPelsWidth = 640;
        mode->dmPelsHeight = 480;
        mode->dmBitsPerPel = 32;
        return TRUE;
    },
    [](DEVMODEW*, DWORD) -> LONG { return DISP_CHANGE_SUCCESSFUL; },
    [](int index) { return index == SM_CXSCREEN ? 640 : 480; },
    [](HWND, int& width, int& height) {
        width = 640;
        height = 480;
    }};
