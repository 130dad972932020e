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

// Calls a script handler as the input exports do: 0 when the script has none, else 1.
template <typename Handler, typename... Arguments>
int CallScript(Handler handler, Arguments... arguments) {
    if (!handler)
        return 0;
    ScriptCall call;
    handler(arguments...);
    return 1;
}

// A mouse handler with the client point taken to the frame, remembered for later reports.
template <typename Handler, typename... Leading>
int CallAtFramePoint(Handler handler, int x, int y, Leading... leading) {
    lastMouseX = x;
    lastMouseY = y;
    if (!handler)
        return 0;
    int fx, fy;
    FramePosition(x, y, fx, fy);
    return CallScript(handler, leading..., fx, fy);
}

// Shift and Ctrl reach the script as a mouse-down at the last mouse position.
void ReportModifier(int code) {
    if (code != VK_SHIFT && code != VK_CONTROL)
        return;
    const int flags = MouseKeyFlags();
    CallAtFramePoint(TheScripterModule.onMouseDown, lastMouseX, lastMouseY, flags);
}
} // namespace

extern "C" {

int BRACKWEN_CALL MouseDown(int flags, int x, int y) {
    return CallAtFramePoint(TheScripterModule.onMouseDown, x, y, flags);
}

int BRACKWEN_CALL MouseUp(int flags, int x, int y) {
    return CallAtFramePoint(TheScripterModule.onMouseUp, x, y, flags);
}

int BRACKWEN_CALL MouseMove(int x, int y) {
    return CallAtFramePoint(TheScripterModule.onMouseMove, x, y);
}

int BRACKWEN_CALL MouseWheel(int delta) {
    return CallScript(TheScripterModule.onMouseWheel, delta);
}

int BRACKWEN_CALL KeyDown(int code) {
    ReportModifier(code);
    return CallScript(TheScripterModule.onKeyDown, code);
}

int BRACKWEN_CALL KeyUp(int code) {
    ReportModifier(code);
    return CallScript(TheScripterModule.onKeyUp, code);
}

int BRACKWEN_CALL Exit(void) {
    return CallScript(TheScripterModule.onExit);
}
}
