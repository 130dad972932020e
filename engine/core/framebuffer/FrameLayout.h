#pragma once

#include <cstdint>
#include <windows.h>

// The arithmetic that places the frame in the window or on the screen, apart from any
// window so that every mode can be checked against its table.

// Outer style of a windowed frame buffer: caption, system menu, minimize box.
constexpr LONG WindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
};

// Windowed: the window centred on the screen, its client area clientWidth x clientHeight.
WindowPlacement WindowedPlacement(int clientWidth, int clientHeight, int screenWidth,
                                  int screenHeight);

// Full screen W x H: where a client of cw x ch is shown for the given enlarge mode. An
// unknown mode leaves 'mapped' as it is. A client size of 0 cannot keep an aspect: the
// fitting and filling modes then use the whole screen.
void MapFullScreen(int enlargeMode, uint32_t screenWidth, uint32_t screenHeight,
                   uint32_t clientWidth, uint32_t clientHeight, RECT& mapped);

// The black bands around a frame of fw x fh on a screen of sw x sh, in frame coordinates
// (destination x, y, w, h). Bands of no size are left out: on a screen smaller than the
// frame they would cover the frame itself.
struct Bands {
    RECT rects[4];
    int count = 0;
};
Bands BandsAroundFrame(int screenWidth, int screenHeight, int frameWidth, int frameHeight);

// Client point to frame point, and frame point to client point, through the mapped and
// frame rectangles. False (and nothing written) when the rectangle divided by is empty.
bool ClientToFrame(const RECT& mapped, const RECT& frame, int x, int y, int& fx, int& fy);
bool FrameToClient(const RECT& mapped, const RECT& frame, int x, int y, int& cx, int& cy);
