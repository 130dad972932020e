/*
 * Keeps the window's placement, its style and the rectangles that map the logical frame onto it,
 * leaving device work to the derived kinds. BindWindow sets the starting rectangles, and
 * UpdateLayout recomputes them from windowMode, 0 for windowed and 1 for full screen.
 * SwitchWindowMode runs the layout between the kind's begin and end steps. Window changes go
 * through WindowCalls, so they may still be queued when a method returns.
 */
#include "framebuffer/FrameBuffer.h"

#include "display/DesktopSize.h"
#include "display/DisplayState.h"
#include "display/WindowCalls.h"
#include "framebuffer/DisplayEnvironment.h"
#include "framebuffer/FrameLayout.h"
#include "threading/LockGuard.h"

namespace {
constexpr UINT LayoutMoveFlags =
    SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING;
// Without SWP_NOZORDER, so the topmost or not-topmost argument takes effect; SWP_FRAMECHANGED
// makes the new styles show in the window's border.
constexpr UINT StyleFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED;
} // namespace

FrameBuffer::FrameBuffer() = default;
FrameBuffer::~FrameBuffer() {
    // Layout and style work still queued under this owner is dropped, so it cannot move or restyle
    // the window later.
    WindowCalls::Forget(this);
}

LayerRecord* FrameBuffer::GetRootLayer() {
    return rootLayer;
}

bool FrameBuffer::FillRoot(const RECT*, uint32_t, bool& filled) {
    filled = false;
    return false;
}

bool FrameBuffer::BindWindow(HWND target, int width, int height) {
    if (!IsWindow(target))
        return false;
    window = target;
    clientWidth = width;
    clientHeight = height;
    clientRect = {0, 0, width, height};
    mappedRect = clientRect;
    // The frame keeps its own size: with a 640x480 client and the default 1024x768 frame,
    // mappedRect against frameRect gives a scale of 0.625 both ways.
    frameRect = {0, 0, frameWidth, frameHeight};
    return true;
}

bool FrameBuffer::UpdateLayout(bool move) {
    const int mode = windowMode;
    if (mode != 0 && mode != 1)
        return false;
    const DisplayEnvironment& display = CurrentDisplayEnvironment();
    WindowPlacement placement;
    if (mode == 0) {
        placement = WindowedPlacement(clientWidth, clientHeight, display.systemMetrics(SM_CXSCREEN),
                                      display.systemMetrics(SM_CYSCREEN));
        clientRect = {0, 0, clientWidth, clientHeight};
        mappedRect = clientRect;
    } else {
        int depth = 0, width = 0, height = 0;
        display.desktopMetrics(window, depth, width, height);
        desktopDepth = depth;
        desktopWidth = width;
        desktopHeight = height;
        DEVMODEW candidate = {};
        bool found = false;
        for (DWORD i = 0;; ++i) {
            candidate = {};
            candidate.dmSize = sizeof candidate;
            if (!display.enumDisplaySettings(i, &candidate))
                break;
            // The first match wins whatever its refresh rate, since only size and depth are
            // compared.
            if (static_cast<int>(candidate.dmPelsWidth) == width &&
                static_cast<int>(candidate.dmPelsHeight) == height &&
                static_cast<int>(candidate.dmBitsPerPel) == depth) {
                found = true;
                break;
            }
        }
        // Without a matching mode the rectangles stay and no stale mode is kept for the switch.
        displaySettingsFound = found;
        if (found) {
            displaySettings = candidate;
            const LONG W = static_cast<LONG>(candidate.dmPelsWidth);
            const LONG H = static_cast<LONG>(candidate.dmPelsHeight);
            // clientWidth and clientHeight keep the program's size, from which a later return to
            // mode 0 rebuilds the rectangles.
            clientRect = {0, 0, W, H};
            MapFullScreen(enlargeMode, W, H, clientWidth, clientHeight, mappedRect);
            placement = {0, 0, W, H};
        } else {
            placement = {0, 0, clientWidth, clientHeight};
        }
    }
    if (move) {
        const HWND target = window;
        WindowCalls::Run(
            target,
            [target, placement] {
                SetWindowPos(target, HWND_TOP, placement.x, placement.y, placement.width,
                             placement.height, LayoutMoveFlags);
            },
            this);
    }
    return true;
}

bool FrameBuffer::ApplyWindowStyle(int mode) {
    if (mode != 0 && mode != 1)
        return false;
    ApplyWindowStyleNow(mode);
    return true;
}

bool FrameBuffer::ApplyWindowStyleNow(int mode) {
    if (mode != 0 && mode != 1)
        return false;
    const HWND target = window;
    // The styles are read when the work runs: work queued before it may change them.
    return WindowCalls::Run(
        target,
        [target, mode] {
            // Both style sets are cleared first, so a switch never leaves bits of the old mode;
            // other bits stay.
            LONG style = GetWindowLongW(target, GWL_STYLE) & ~(WS_POPUP | WindowedStyle);
            LONG exStyle = GetWindowLongW(target, GWL_EXSTYLE);
            if (mode == 0) {
                style |= WindowedStyle;
                exStyle &= ~WS_EX_TOPMOST;
            } else {
                style |= WS_POPUP;
                exStyle |= WS_EX_TOPMOST;
            }
            SetWindowLongW(target, GWL_STYLE, style);
            SetWindowLongW(target, GWL_EXSTYLE, exStyle);
            SetWindowPos(target, mode == 0 ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, StyleFlags);
        },
        this);
}

bool FrameBuffer::SwitchWindowMode() {
    const int requested = TheDisplayState.requestedWindowMode;
    // With windowMode 0, a request of 1 goes on; repeated once windowMode is 1, it stops here.
    if (!window || requested == -1 || requested == windowMode)
        return false;
    LockGuard guard(lock_);
    // The kind lets go of its resources before the mode changes; its end step then reads the new
    // windowMode, as Direct3D does to choose its reset parameters.
    BeginWindowModeChange();
    windowMode = requested;
    UpdateLayout(true);
    EndWindowModeChange();
    DesktopSize::Invalidate();
    return true;
}
