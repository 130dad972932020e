/*
 * Exports the C functions through which a program creates, draws, presents and releases one frame
 * buffer, all working on the shared TheDisplayState. The mode setters only record a request, which
 * CreateFrameBuffer or NotifyFrameBuffer later turns into the current mode. InitializeDesplay
 * comes first, then CreateFrameBuffer, then the drawing and update calls frame by frame, and
 * TerminateDesplay last. Drawing runs under RootLayerLock, while the readers of the frame's
 * rectangles take FrameBufferAccess.
 */
#include "BrackwenDisplay.h"
#include "BrackwenError.h"

#include "display/DesktopSize.h"
#include "display/DisplayState.h"
#include "display/EngineLayers.h"
#include "display/WindowCalls.h"
#include "framebuffer/DisplayEnvironment.h"
#include "framebuffer/FrameBuffer.h"
#include "framebuffer/FrameBufferFactory.h"
#include "framebuffer/FrameLayout.h"
#include "threading/LockGuard.h"

#include <objbase.h>

namespace {
constexpr const wchar_t* Source = L"Brackwen.Brackwen.FrameBuffer";
constexpr uint32_t BorderColour = 0xFF000000;
constexpr int BorderSize = 32;

// Successful CoInitializeEx calls of this thread not yet matched by a CoUninitialize: COM is
// initialised per thread, and only what this engine initialised on it is undone.
thread_local int comInitializations = 0;

int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// True while a requested mode still waits to be applied; UpdateFrameBuffer then asks the window
// for attention again on each frame.
bool ModesDiffer() {
    const DisplayState& s = TheDisplayState;
    return s.currentBufferingMode != s.requestedBufferingMode ||
           s.currentEnlargeMode != s.requestedEnlargeMode ||
           s.currentWindowMode != s.requestedWindowMode;
}
} // namespace

extern "C" {

int BRACKWEN_CALL InitializeDesplay(HWND window, int bufferingMode) {
    // S_FALSE, for a thread that already has COM in this model, also counts as success and needs
    // its own CoUninitialize. A thread with COM in another model gets a failure and is not
    // counted.
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        ++comInitializations;
    // Stored even when a frame buffer exists and the call answers 0; the requested modes are then
    // left alone.
    TheDisplayState.window = window;
    if (TheDisplayState.frameBuffer)
        return 0;
    // Not checked here: CreateFrameBuffer clamps it, so 0 becomes 1 and 7 becomes 3.
    TheDisplayState.requestedBufferingMode = bufferingMode;
    TheDisplayState.requestedWindowMode = 0;
    TheDisplayState.requestedEnlargeMode = 0;
    return 1;
}

void BRACKWEN_CALL TerminateDesplay(void) {
    DisplayState& s = TheDisplayState;
    // The flag decides, not the saved handle, because a window class may have a null cursor that
    // must be restored too.
    if (s.classCursorReplaced) {
        SetClassLongPtrW(s.window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(s.savedClassCursor));
        s.savedClassCursor = nullptr;
        s.classCursorReplaced = false;
    }
    DeleteFrameBuffer();
    DesktopSize::StopWatching();
    // Only what this engine initialised: the thread may have had COM in another model.
    if (comInitializations > 0) {
        // One call undoes one initialisation, on the calling thread only: two counted
        // InitializeDesplay calls need two TerminateDesplay calls on that same thread.
        --comInitializations;
        CoUninitialize();
    }
}

int BRACKWEN_CALL CreateFrameBuffer(void) {
    DisplayState& s = TheDisplayState;
    if (s.frameBuffer)
        return 0;
    const int buffering = Clamp(s.requestedBufferingMode, 1, 3);
    const int windowMode = Clamp(s.requestedWindowMode, 0, 1);
    const int enlargeMode = Clamp(s.requestedEnlargeMode, 0, 3);
    // The clamped values are written back so that requests and current modes agree after creation.
    // With a request left at 7 against a current 3, ModesDiffer would stay true and every update
    // would post WM_USER.
    s.requestedBufferingMode = buffering;
    s.requestedWindowMode = windowMode;
    s.requestedEnlargeMode = enlargeMode;

    const HWND window = s.window;
    // Stays empty if the window has no client area to give, so Create then gets 0 x 0.
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);

    FrameBuffer* frameBuffer = MakeFrameBuffer(buffering);
    if (!frameBuffer) {
        ThrowErrorMessage(Source, L"バッファリングモード %d のフレームバッファは作成できません",
                          buffering);
        return 0;
    }
    frameBuffer->frameWidth = s.frameWidth;
    frameBuffer->frameHeight = s.frameHeight;
    frameBuffer->windowMode = windowMode;
    frameBuffer->enlargeMode = enlargeMode;
    frameBuffer->UpdateLayout(false);
    // Laying the window out goes through WindowCalls: under RootLayerLock (from inside
    // UpdateFrame) it waits for the window's next NotifyFrameBuffer.
    if (!frameBuffer->Create(window, client.right - client.left, client.bottom - client.top)) {
        // Not yet in TheDisplayState, so it is still owned here. The state keeps no frame buffer
        // after a failure, and CreateFrameBuffer can be called again.
        delete frameBuffer;
        ThrowErrorMessage(Source, L"フレームバッファの作成に失敗しました");
        return 0;
    }

    // Taken only after Create, whose window work would otherwise have to wait for
    // NotifyFrameBuffer. FrameBufferAccess is taken inside this lock; keep that order.
    LockGuard guard(RootLayerLock);
    s.currentBufferingMode = buffering;
    s.currentWindowMode = windowMode;
    s.currentEnlargeMode = enlargeMode;
    {
        std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
        s.frameBuffer = frameBuffer;
    }
    // The border tile is made together with the root layer, so a later frame buffer that finds a
    // root layer in place reuses both.
    if (!s.rootLayer) {
        s.rootLayer = frameBuffer->GetRootLayer();
        LayerRecord* border = CreateEngineLayer(0, 0, BorderSize, BorderSize);
        FillEngineLayer(border, nullptr, BorderColour);
        s.borderLayer = border;
    }
    DesktopSize::Watch(window);
    // Watch returns early when the thread is already watched and then invalidates nothing, so the
    // size is made stale here in any case.
    DesktopSize::Invalidate();
    return 1;
}

int BRACKWEN_CALL ReleaseFrameBuffer(void) {
    // Unlike TerminateDesplay, this leaves COM, the class cursor and the display-change hook as
    // they are.
    if (!TheDisplayState.frameBuffer)
        return 0;
    DeleteFrameBuffer();
    return 1;
}

int BRACKWEN_CALL ChangeWindowMode(int mode) {
    DisplayState& s = TheDisplayState;
    // Another value leaves the request unchanged, but the message still goes out and the answer is
    // still 1.
    if (mode == 0 || mode == 1)
        s.requestedWindowMode = mode;
    // The answer needs RootLayerLock: a thread that holds it must not wait for the answer.
    if (WindowCalls::MayWaitFor(s.window))
        SendMessageW(s.window, WM_USER, 0, 0);
    else
        PostMessageW(s.window, WM_USER, 0, 0);
    return 1;
}

int BRACKWEN_CALL GetWindowMode(void) {
    // The applied mode, not the request: after SetWindowMode(1) this gives the old value until the
    // request is applied.
    return TheDisplayState.currentWindowMode;
}
int BRACKWEN_CALL GetBufferingMode(void) {
    return TheDisplayState.currentBufferingMode;
}
int BRACKWEN_CALL GetEnlargeMode(void) {
    return TheDisplayState.currentEnlargeMode;
}

void BRACKWEN_CALL SetWindowMode(int mode) {
    // Values out of range are ignored, not clamped. No message is sent from here; the next
    // UpdateFrameBuffer notices the difference.
    if (mode >= 0 && mode <= 1)
        TheDisplayState.requestedWindowMode = mode;
}
void BRACKWEN_CALL SetBufferingMode(int mode) {
    if (mode >= 1 && mode <= 3)
        TheDisplayState.requestedBufferingMode = mode;
}
void BRACKWEN_CALL SetEnlargeMode(int mode) {
    if (mode >= 0 && mode <= 3)
        TheDisplayState.requestedEnlargeMode = mode;
}

void BRACKWEN_CALL GetFrameSize(SIZE* size) {
    std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
    const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
    // Without a frame buffer the caller's record is left untouched, so it should hold a usable
    // value beforehand.
    if (!size || !frameBuffer)
        return;
    size->cx = frameBuffer->frameRect.right - frameBuffer->frameRect.left;
    size->cy = frameBuffer->frameRect.bottom - frameBuffer->frameRect.top;
}

void BRACKWEN_CALL SetFrameSize(int width, int height) {
    // Stored unchecked and copied by CreateFrameBuffer; this call itself does not resize an
    // existing frame buffer.
    TheDisplayState.frameWidth = width;
    TheDisplayState.frameHeight = height;
}

void BRACKWEN_CALL GetMappedFrameRect(RECT* rect) {
    std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
    const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
    if (rect && frameBuffer)
        *rect = frameBuffer->mappedRect;
}

int BRACKWEN_CALL BeginDrawFrameBuffer(void) {
    // This guard covers the one call, not the whole stretch from begin to end of the drawing.
    LockGuard guard(RootLayerLock);
    FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
    if (!frameBuffer || !TheDisplayState.rootLayer)
        return 0;
    return frameBuffer->BeginDraw() ? 1 : 0;
}

int BRACKWEN_CALL RenewDrawFrameBuffer(void) {
    LockGuard guard(RootLayerLock);
    FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
    return frameBuffer && frameBuffer->RenewDraw() ? 1 : 0;
}

int BRACKWEN_CALL EndDrawFrameBuffer(void) {
    LockGuard guard(RootLayerLock);
    DisplayState& s = TheDisplayState;
    FrameBuffer* frameBuffer = s.frameBuffer;
    LayerRecord* root = s.rootLayer;
    if (!frameBuffer || !root)
        return 0;
    // A frame that is not drawn (its device cannot draw) gets no bands either.
    LayerRecord* border = frameBuffer->FrameDrawn() ? s.borderLayer.load() : nullptr;
    if (border) {
        int screenWidth = 0, screenHeight = 0;
        DesktopSize::Get(frameBuffer->window, screenWidth, screenHeight);
        const RECT& f = frameBuffer->frameRect;
        const Bands bands =
            BandsAroundFrame(screenWidth, screenHeight, f.right - f.left, f.bottom - f.top);
        const RECT from = {0, 0, BorderSize, BorderSize};
        // The bands go onto the root layer before EndDraw, so they belong to the same frame.
        for (int i = 0; i < bands.count; ++i)
            DrawLayerOnto(border, root, bands.rects[i], from);
    }
    return frameBuffer->EndDraw() ? 1 : 0;
}

int BRACKWEN_CALL UpdateFrameBuffer(void) {
    DisplayState& s = TheDisplayState;
    LockGuard guard(RootLayerLock);
    FrameBuffer* frameBuffer = s.frameBuffer;
    LayerRecord* root = s.rootLayer;
    if (!frameBuffer || !root)
        return 0;
    const bool presented = frameBuffer->Update(root);
    // Posted, not sent: RootLayerLock is held here, and waiting for a window thread that needs it
    // would block both.
    if (!presented || ModesDiffer())
        PostMessageW(s.window, WM_USER, 0, 0);
    return presented ? 1 : 0;
}

int BRACKWEN_CALL NotifyFrameBuffer(void) {
    DisplayState& s = TheDisplayState;
    // Held throughout so the frame buffer stays while it is changed; the frame thread reads
    // the rectangles while it draws.
    WindowThreadLock guard;
    // Window work that the frame thread could not wait for, between two frames.
    WindowCalls::RunQueued();
    // The program may be answering a display change.
    DesktopSize::Invalidate();
    FrameBuffer* frameBuffer = s.frameBuffer;
    if (!frameBuffer)
        return 0;

    CURSORINFO cursor = {};
    cursor.cbSize = sizeof cursor;
    if (GetCursorInfo(&cursor)) {
        // ShowCursor moves a counter by one and the cursor shows from 0 upwards, so this may take
        // several calls: from 1, the first gives 0, still visible, and the second -1, hidden.
        if (cursor.flags == CURSOR_SHOWING && s.cursorHidden)
            ShowCursor(FALSE);
        else if (cursor.flags != CURSOR_SHOWING && !s.cursorHidden)
            ShowCursor(TRUE);
    }

    const int buffering = s.requestedBufferingMode;
    // Only the recorded number changes; the frame buffer object stays the one CreateFrameBuffer
    // made.
    if (buffering != s.currentBufferingMode)
        s.currentBufferingMode = buffering;

    // Read once, so the mode applied is the mode recorded; a request changed meanwhile still
    // differs and is taken up by a later call.
    const int enlarge = s.requestedEnlargeMode;
    if (enlarge != s.currentEnlargeMode) {
        std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
        frameBuffer->enlargeMode = enlarge;
        frameBuffer->UpdateLayout(false);
        s.currentEnlargeMode = enlarge;
    }

    const int windowMode = s.requestedWindowMode;
    if (windowMode != s.currentWindowMode) {
        std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
        // SwitchWindowMode is given no target mode, so the comparison above must decide whether it
        // runs.
        frameBuffer->SwitchWindowMode();
        s.currentWindowMode = windowMode;
    }

    return frameBuffer->Notify() ? 1 : 0;
}

int64_t BRACKWEN_CALL GetPosFrameBuffer(int x, int y) {
    std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
    const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
    int fx = 0, fy = 0;
    // A point that cannot be mapped gives 0, the same value as frame position (0, 0).
    if (!frameBuffer ||
        !ClientToFrame(frameBuffer->mappedRect, frameBuffer->frameRect, x, y, fx, fy))
        return 0;
    // y lies in the upper 32 bits and x in the lower: x 5, y 2 gives 8589934597. Going through
    // uint32_t keeps a negative x from spreading its sign bits over y.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(fy)) << 32 |
                                static_cast<uint32_t>(fx));
}
}
