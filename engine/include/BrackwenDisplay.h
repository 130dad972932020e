/* Display, frame buffer, window and mouse-cursor exports. */
#ifndef BRACKWEN_DISPLAY_H
#define BRACKWEN_DISPLAY_H

#include "BrackwenApi.h"
#include <windows.h>

BRACKWEN_EXTERN_C_BEGIN

/* Display modes; -1 means not set in each of them. */
typedef enum BufferingMode {
    BufferingNone = -1,
    BufferingGDI = 1,
    BufferingDirect3D = 3
} BufferingMode;

typedef enum WindowMode { WindowModeNone = -1, Windowed = 0, FullScreen = 1 } WindowMode;

typedef enum EnlargeMode {
    EnlargeModeNone = -1,
    EnlargeNone = 0,
    EnlargeFit = 1,
    EnlargeFill = 2,
    EnlargeStretch = 3
} EnlargeMode;

BRACKWEN_STATIC_ASSERT(sizeof(BufferingMode) == 4, "modes are 32-bit");
BRACKWEN_STATIC_ASSERT(sizeof(WindowMode) == 4, "modes are 32-bit");
BRACKWEN_STATIC_ASSERT(sizeof(EnlargeMode) == 4, "modes are 32-bit");

/* Binds the program's window; 0 once a frame buffer exists. */
int BRACKWEN_CALL InitializeDesplay(HWND window, int bufferingMode);
void BRACKWEN_CALL TerminateDesplay(void);

/* Builds the frame buffer from the requested modes and the frame size; 0 when one exists or
   it cannot be made. */
int BRACKWEN_CALL CreateFrameBuffer(void);
int BRACKWEN_CALL ReleaseFrameBuffer(void);

/* Asks the program's window to apply a window mode (WM_USER); always 1. */
int BRACKWEN_CALL ChangeWindowMode(int mode);

/* The modes in force, -1 before CreateFrameBuffer. The setters record a request that the
   program's next NotifyFrameBuffer applies. */
int BRACKWEN_CALL GetWindowMode(void);
int BRACKWEN_CALL GetBufferingMode(void);
int BRACKWEN_CALL GetEnlargeMode(void);
void BRACKWEN_CALL SetWindowMode(int mode);
void BRACKWEN_CALL SetBufferingMode(int mode);
void BRACKWEN_CALL SetEnlargeMode(int mode);

/* The logical frame: its size, and where it is shown in client coordinates. */
void BRACKWEN_CALL GetFrameSize(SIZE* size);
void BRACKWEN_CALL SetFrameSize(int width, int height);
void BRACKWEN_CALL GetMappedFrameRect(RECT* rect);

/* One frame: begin, (renew), end with the bands around the frame, present. */
int BRACKWEN_CALL BeginDrawFrameBuffer(void);
int BRACKWEN_CALL RenewDrawFrameBuffer(void);
int BRACKWEN_CALL EndDrawFrameBuffer(void);
int BRACKWEN_CALL UpdateFrameBuffer(void);

/* The program's answer to WM_USER, on the window's thread. */
int BRACKWEN_CALL NotifyFrameBuffer(void);

/* A client point in frame coordinates: x in the low, y in the high 32 bits. */
int64_t BRACKWEN_CALL GetPosFrameBuffer(int x, int y);

/* The mouse cursor, in frame coordinates. */
void BRACKWEN_CALL MoveMouseCursor(int x, int y);
void BRACKWEN_CALL HideMouseCursor(void);
void BRACKWEN_CALL ShowMouseCursor(void);
void BRACKWEN_CALL ClipMouseCursor(int x, int y, int width, int height);
void BRACKWEN_CALL UnclipMouseCursor(void);
/* A cursor resource of the program as the window class's cursor; 0 restores the previous
   one. Always 1. */
int BRACKWEN_CALL SetMouseCursor(int resourceId);

BRACKWEN_EXTERN_C_END

#endif
