#include "BrackwenDisplay.h"
#include "BrackwenInput.h"

#include "scripter/ScripterModule.h"

#include <windows.h>

namespace {
// Client coordinates of the last mouse message; written and read on the program's thread.
int lastMouseX = 0;
int lastMouseY = 0;

void FramePosition(int x, int y, int& fx, int& fy) {
    const uint64_t position = static_cast<uint64_t>(GetPosFrameBuffer(x, y));
    fx = static_cast<int32_t>(static_cast<uint32_t>(position));
    fy = static_cast<int32_t>(static_cast<uint32_t>(position >> 32));
}

int MouseKeyFlags() {
    static const struct {
        int key;
        int flag;
    } keys[] = {{VK_LBUTTON, MouseKeyLeft},    {VK_RBUTTON, MouseKeyRight},
                {VK_MBUTTON, MouseKeyMiddle},  {VK_SHIFT, MouseKeyShift},
                {VK_CONTROL, MouseKeyControl}, {VK_XBUTTON1, MouseKeyExtra1},
                {VK_XBUTTON2, MouseKeyExtra2}};
    int flags = 0;
    for (const auto& k : keys)
        if (GetKeyState(k.key) & 0x8000)
            flags |= k.flag;
    return flags;
}

// Shift and Ctrl reach the script as a mouse-down at the last mouse position.
void ReportModifier(int code) {
    if (code != VK_SHIFT && code != VK_CONTROL)
        return;
    const int flags = MouseKeyFlags();
    if (const ScripterOnMouseDownFunction handler = TheScripterModule.onMouseDown) {
        int fx, fy;
        FramePosition(lastMouseX, lastMouseY, fx, fy);
        ScriptCall call;
        handler(flags, fx, fy);
    }
}
} // namespace

extern "C" {

int BRACKWEN_CALL MouseDown(int flags, int x, int y) {
    lastMouseX = x;
    lastMouseY = y;
    const ScripterOnMouseDownFunction handler = TheScripterModule.onMouseDown;
    if (!handler)
        return 0;
    int fx, fy;
    FramePosition(x, y, fx, fy);
    ScriptCall call;
    handler(flags, fx, fy);
    return 1;
}

int BRACKWEN_CALL MouseUp(int flags, int x, int y) {
    lastMouseX = x;
    lastMouseY = y;
    const ScripterOnMouseUpFunction handler = TheScripterModule.onMouseUp;
    if (!handler)
        return 0;
    int fx, fy;
    FramePosition(x, y, fx, fy);
    ScriptCall call;
    handler(flags, fx, fy);
    return 1;
}

int BRACKWEN_CALL MouseMove(int x, int y) {
    lastMouseX = x;
    lastMouseY = y;
    const ScripterOnMouseMoveFunction handler = TheScripterModule.onMouseMove;
    if (!handler)
        return 0;
    int fx, fy;
    FramePosition(x, y, fx, fy);
    ScriptCall call;
    handler(fx, fy);
    return 1;
}

int BRACKWEN_CALL MouseWheel(int delta) {
    const ScripterOnMouseWheelFunction handler = TheScripterModule.onMouseWheel;
    if (!handler)
        return 0;
    ScriptCall call;
    handler(delta);
    return 1;
}

int BRACKWEN_CALL KeyDown(int code) {
    ReportModifier(code);
    const ScripterOnKeyDownFunction handler = TheScripterModule.onKeyDown;
    if (!handler)
        return 0;
    ScriptCall call;
    handler(code);
    return 1;
}

int BRACKWEN_CALL KeyUp(int code) {
    ReportModifier(code);
    const ScripterOnKeyUpFunction handler = TheScripterModule.onKeyUp;
    if (!handler)
        return 0;
    ScriptCall call;
    handler(code);
    return 1;
}

int BRACKWEN_CALL Exit(void) {
    const ScripterOnExitFunction handler = TheScripterModule.onExit;
    if (!handler)
        return 0;
    ScriptCall call;
    handler();
    return 1;
}
}
