/*
 * Moves, hides, confines and replaces the mouse cursor for the program. Positions come in as frame
 * coordinates, become client coordinates in FrameToClient and then get the client area's origin
 * added, because SetCursorPos and ClipCursor take screen coordinates. Hiding and showing only
 * record the wish, which NotifyFrameBuffer carries out.
 */
#include "BrackwenDisplay.h"

#include "display/DisplayState.h"
#include "framebuffer/FrameBuffer.h"
#include "framebuffer/FrameLayout.h"

namespace {
// The screen position of the client area's top-left corner.
POINT ClientOrigin(HWND window) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    POINT origin = {client.left, client.top};
    ClientToScreen(window, &origin);
    return origin;
}
} // namespace

extern "C" {

void BRACKWEN_CALL MoveMouseCursor(int x, int y) {
    // Held to the end, as the frame buffer's rectangles and window are read along the way.
    std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
    const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
    int cx = 0, cy = 0;
    if (!frameBuffer ||
        !FrameToClient(frameBuffer->mappedRect, frameBuffer->frameRect, x, y, cx, cy))
        return;
    const POINT origin = ClientOrigin(frameBuffer->window);
    // With the client origin at (100, 80), client point (20, 30) becomes screen point (120, 110).
    SetCursorPos(origin.x + cx, origin.y + cy);
}

void BRACKWEN_CALL HideMouseCursor(void) {
    // Set before the message is posted, so that whoever handles it finds the new value.
    TheDisplayState.cursorHidden = true;
    PostMessageW(TheDisplayState.window, WM_USER, 0, 0);
}

void BRACKWEN_CALL ShowMouseCursor(void) {
    TheDisplayState.cursorHidden = false;
    PostMessageW(TheDisplayState.window, WM_USER, 0, 0);
}

void BRACKWEN_CALL ClipMouseCursor(int x, int y, int width, int height) {
    std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
    const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
    if (!frameBuffer)
        return;
    const RECT& m = frameBuffer->mappedRect;
    const RECT& f = frameBuffer->frameRect;
    int left = 0, top = 0, right = 0, bottom = 0;
    // Both corners must convert, or the clip in force stays as it was.
    if (!FrameToClient(m, f, x, y, left, top) ||
        !FrameToClient(m, f, x + width, y + height, right, bottom))
        return;
    const POINT origin = ClientOrigin(frameBuffer->window);
    RECT area = {left, top, right, bottom};
    OffsetRect(&area, origin.x, origin.y);
    ClipCursor(&area);
}

void BRACKWEN_CALL UnclipMouseCursor(void) {
    ClipCursor(nullptr);
}

int BRACKWEN_CALL SetMouseCursor(int resourceId) {
    DisplayState& s = TheDisplayState;
    const HWND window = s.window;
    // The earlier cursor is put back before a new one is set, so savedClassCursor does not end up
    // holding a replacement. An id of 0 does no more than this.
    if (s.classCursorReplaced) {
        SetClassLongPtrW(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(s.savedClassCursor));
        s.savedClassCursor = nullptr;
        s.classCursorReplaced = false;
    }
    if (resourceId != 0) {
        // A shared cursor of the program: never destroyed.
        HANDLE cursor = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId & 0xFFFF),
                                   IMAGE_CURSOR, 0, 0, LR_SHARED);
        if (cursor && window) {
            // SetClassLongPtrW does not clear the last error on success, so an old one would make
            // a null previous cursor look like a failure.
            SetLastError(0);
            const LONG_PTR previous =
                SetClassLongPtrW(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
            // 0 is a null class cursor unless the call itself failed.
            if (previous || GetLastError() == 0) {
                s.savedClassCursor = reinterpret_cast<HCURSOR>(previous);
                s.classCursorReplaced = true;
            }
        }
    }
    return 1;
}
}
