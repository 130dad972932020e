#include "framebuffer/FrameBufferGDI.h"

#include "display/EngineLayers.h"
#include "framebuffer/DisplayEnvironment.h"

namespace {
// Shared by every GDI frame buffer: after a switch to full screen the margins are painted
// on two presents.
bool marginToggle = false;
} // namespace

FrameBufferGDI::FrameBufferGDI() {
    bufferingMode = 1;
}

FrameBufferGDI::~FrameBufferGDI() {
    // The scripter module got the root in Initialize and may still draw on it.
    RetireEngineRootLayer(rootLayer);
    rootLayer = nullptr;
}

bool FrameBufferGDI::Create(HWND target, int width, int height) {
    // Without a window the present would paint the whole screen (GetDC of null).
    if (!BindWindow(target, width, height))
        return false;
    UpdateLayout(true);
    ApplyWindowStyle(windowMode);
    if (!rootLayer)
        rootLayer = CreateEngineLayer(0, 0, frameWidth, frameHeight);
    return rootLayer != nullptr;
}

bool FrameBufferGDI::Destroy() {
    DestroyEngineLayer(rootLayer);
    rootLayer = nullptr;
    return false;
}

bool FrameBufferGDI::Notify() {
    return false;
}
bool FrameBufferGDI::BeginDraw() {
    return true;
}
bool FrameBufferGDI::RenewDraw() {
    return true;
}
bool FrameBufferGDI::EndDraw() {
    return true;
}

// Always true: a frame that cannot be shown now (the root's context is held elsewhere, the
// window gives no context) is no failure a notification could mend, and asking the program
// for one every frame would only flood its queue.
bool FrameBufferGDI::Update(LayerRecord*) {
    HDC source = reinterpret_cast<HDC>(InvokeLayer(rootLayer, L"GetDC", 0, 0));
    if (!source)
        return true;
    // A window DC, not BeginPaint: BeginPaint sends to the window's thread, which may be
    // waiting for RootLayerLock that the caller holds.
    HDC target = GetDC(window);
    if (target) {
        const RECT m = mappedRect;
        const RECT f = frameRect;
        if (windowMode == 1) {
            if (repaint || marginToggle) {
                FillRect(target, &clientRect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                FillRect(target, &clientRect, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
                marginToggle = !marginToggle;
                repaint = false;
            }
            SetStretchBltMode(target, COLORONCOLOR);
            StretchBlt(target, m.left, m.top, m.right - m.left, m.bottom - m.top, source, f.left,
                       f.top, f.right - f.left, f.bottom - f.top, SRCCOPY);
        } else {
            BitBlt(target, m.left, m.top, m.right - m.left, m.bottom - m.top, source, f.left, f.top,
                   SRCCOPY);
        }
        ReleaseDC(window, target);
        // What was painted needs no WM_PAINT of its own.
        ValidateRect(window, &m);
    }
    InvokeLayer(rootLayer, L"DeleteDC", reinterpret_cast<intptr_t>(source), 0);
    return true;
}

bool FrameBufferGDI::BeginWindowModeChange() {
    // The mode field still holds the mode being left.
    switch (windowMode) {
    case 0:
        return ApplyWindowStyle(1);
    case 1:
        return ApplyWindowStyle(0);
    default:
        return false;
    }
}

bool FrameBufferGDI::EndWindowModeChange() {
    const DisplayEnvironment& display = CurrentDisplayEnvironment();
    switch (windowMode) {
    case 0:
        display.changeDisplaySettings(nullptr, 0);
        return true;
    case 1:
        if (displaySettingsFound)
            display.changeDisplaySettings(&displaySettings, CDS_FULLSCREEN);
        repaint = true;
        return true;
    default:
        return false;
    }
}
