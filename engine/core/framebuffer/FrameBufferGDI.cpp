#include "framebuffer/FrameBufferGDI.h"

#include "display/EngineLayers.h"
#include "framebuffer/DisplayEnvironment.h"
#include "layer/DefaultLayer.h"
#include "layer/DefaultLayerRecord.h"
#include "layer/LayerCalls.h"

#include <mmsystem.h>

namespace {
// Shared by every GDI frame buffer: after a switch to full screen the margins are painted
// on two presents.
bool marginToggle = false;

// Validating the window asks the window system (tens of microseconds under Wine, as long as
// half an unpaced present) and the frame reaches the window without it. What was painted is
// validated at most this often: each frame of a paced game (18 ms apart at 55 FPS) still is.
constexpr DWORD ValidateIntervalMs = 10;

// A built-in root of width x height with pixels (a top-down DIB section, rows one after the
// other); null for any other root, which is shown through its device context.
const DefaultLayerRecord* BuiltInRoot(LayerRecord* root, int32_t width, int32_t height) {
    const DefaultLayerRecord* d = AsDefaultLayer(root);
    return d && d->pixels && d->width == width && d->height == height ? d : nullptr;
}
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
    const RECT m = mappedRect;
    const RECT f = frameRect;
    // A one-to-one windowed present of a built-in root copies its rows straight from memory:
    // the pixels BitBlt gives from the root's context, without making a context each frame.
    const DefaultLayerRecord* builtIn = nullptr;
    if (windowMode != 1 && f.left == 0 && f.top == 0 && m.right - m.left == f.right &&
        m.bottom - m.top == f.bottom)
        builtIn = BuiltInRoot(rootLayer, f.right, f.bottom);
    // Its context open elsewhere, it would give none for the present either.
    if (builtIn && builtIn->openContext)
        return true;
    const uint32_t* pixels = builtIn ? builtIn->pixels : nullptr;
    HDC source = nullptr;
    if (!pixels) {
        source = reinterpret_cast<HDC>(InvokeLayer(rootLayer, L"GetDC", 0, 0));
        if (!source)
            return true;
    }
    // A window DC, not BeginPaint: BeginPaint sends to the window's thread, which may be
    // waiting for RootLayerLock that the caller holds.
    HDC target = GetDC(window);
    if (target) {
        if (pixels) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = f.right;
            info.bmiHeader.biHeight = -f.bottom;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            // What GDI still holds for the root's bitmap lands first.
            GdiFlush();
            SetDIBitsToDevice(target, m.left, m.top, f.right, f.bottom, 0, 0, 0, f.bottom, pixels,
                              &info, DIB_RGB_COLORS);
        } else if (windowMode == 1) {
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
        const DWORD now = timeGetTime();
        if (!validated_ || now - validatedAt_ >= ValidateIntervalMs) {
            ValidateRect(window, &m);
            validated_ = true;
            validatedAt_ = now;
        }
    }
    if (source)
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
