#pragma once

#include <windows.h>

// The desktop size the frame's bands follow. Each query is a round trip to the window system,
// so the size is kept and asked again only after it can have changed: the engine's own
// display-mode switches, the program's NotifyFrameBuffer, a WM_DISPLAYCHANGE sent to the
// program's window, or another display environment put in place.
class DesktopSize {
public:
    // HORZRES and VERTRES of the window's device context, asked again only when stale.
    static void Get(HWND window, int& width, int& height);
    // The next Get asks again.
    static void Invalidate();
    // Sees WM_DISPLAYCHANGE on the thread of the window (one thread at a time).
    static void Watch(HWND window);
    static void StopWatching();
};
