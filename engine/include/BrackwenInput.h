/* Input routing: the program's window hands mouse and keyboard input to the script.

   Called by the program's window procedure only, on the program's thread: never from a
   scripter module. Each calls the script's handler on that thread, without RootLayerLock,
   while the frame thread may be inside UpdateFrame: a handler that touches layers or state
   shared with UpdateFrame holds RootLayerLock (GetRootLayerLock) or leaves a request that the
   next UpdateFrame takes up. */
#ifndef BRACKWEN_INPUT_H
#define BRACKWEN_INPUT_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

/* Mouse-key flags as Windows passes them with mouse messages. */
enum {
    MouseKeyLeft = 0x1,
    MouseKeyRight = 0x2,
    MouseKeyShift = 0x4,
    MouseKeyControl = 0x8,
    MouseKeyMiddle = 0x10,
    MouseKeyExtra1 = 0x20,
    MouseKeyExtra2 = 0x40
};

/* Each calls the script's handler with the position in frame coordinates; 1 when a handler
   was called, 0 when it is missing. Positions are client coordinates. */
int BRACKWEN_CALL MouseDown(int flags, int x, int y);
int BRACKWEN_CALL MouseUp(int flags, int x, int y);
int BRACKWEN_CALL MouseMove(int x, int y);
int BRACKWEN_CALL MouseWheel(int delta);
/* Shift and Ctrl are also reported as a mouse-down at the last mouse position. */
int BRACKWEN_CALL KeyDown(int virtualKey);
int BRACKWEN_CALL KeyUp(int virtualKey);
/* The window's close request: the script's OnExit only. */
int BRACKWEN_CALL Exit(void);

BRACKWEN_EXTERN_C_END

#endif
