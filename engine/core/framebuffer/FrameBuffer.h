#pragma once

#include "threading/RecursiveLock.h"

#include <atomic>
#include <cstdint>
#include <windows.h>

struct LayerRecord;

// The presentation back end: the relation between the program's window, the screen and the
// logical frame. The kinds are FrameBufferGDI and the Direct3D frame buffer; the one of the
// process is reached through the display exports.
class FrameBuffer {
public:
    FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // The kind's own release, then the lock goes.
    virtual ~FrameBuffer();
    // Binds the window, sets the rectangles, builds the root layer and lays the window out.
    // False when the frame buffer cannot be used.
    virtual bool Create(HWND window, int clientWidth, int clientHeight) = 0;
    virtual bool Destroy() = 0;
    virtual bool Notify() = 0;
    virtual bool BeginDraw() = 0;
    virtual bool RenewDraw() = 0;
    virtual bool EndDraw() = 0;
    // Presents the frame; false when presenting failed.
    virtual bool Update(LayerRecord* root) = 0;
    virtual LayerRecord* GetRootLayer();
    virtual bool BeginWindowModeChange() = 0;
    virtual bool EndWindowModeChange() = 0;
    // Whether the frame begun by BeginDraw is being drawn: what is drawn onto the root layer
    // now reaches the frame. The display's own drawing (the bands) asks it first.
    virtual bool FrameDrawn() const { return true; }
    // FillRectLayer on the root layer, for a kind whose root cannot fill itself where it is
    // shown: false when the root fills itself as any layer does; else 'filled' says whether
    // the fill was made.
    virtual bool FillRoot(const RECT* rect, uint32_t colour, bool& filled);

    // Applies the requested window mode of the display; false when nothing was to be done.
    bool SwitchWindowMode();
    // Style, extended style and z-order of the window for a mode; false for another mode.
    bool ApplyWindowStyle(int mode);
    // The same, but true only when the style was applied before returning, not left queued
    // for the window's thread.
    bool ApplyWindowStyleNow(int mode);
    // Client and mapped rectangles for the current modes; moves the window when asked.
    bool UpdateLayout(bool move);
    // The first step of every kind's Create: the window, its client size and the rectangles
    // before any layout. False, binding nothing, when the window does not exist.
    bool BindWindow(HWND target, int width, int height);

    // The lock of presenting, device loss and mode switches (after RootLayerLock).
    RecursiveLock& Lock() { return lock_; }

    HWND window = nullptr;
    std::atomic<int32_t> windowMode{-1};
    int32_t bufferingMode = -1;
    std::atomic<int32_t> enlargeMode{-1};
    RECT clientRect = {0, 0, 0, 0};
    RECT mappedRect = {0, 0, 0, 0};
    RECT frameRect = {0, 0, 0, 0};
    bool repaint = false;

protected:
    RecursiveLock lock_;

public:
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
    int32_t frameWidth = 1024;
    int32_t frameHeight = 768;
    int32_t desktopDepth = 0;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    DEVMODEW displaySettings = {};
    // Whether displaySettings holds a mode the layout found: only such a mode is applied.
    bool displaySettingsFound = false;
    LayerRecord* rootLayer = nullptr;
};
