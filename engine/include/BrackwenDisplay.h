/* Display, frame buffer, window and mouse-cursor exports.

   The program configures the display on its own thread before InitializeScripter and answers
   the engine's WM_USER with NotifyFrameBuffer; the frame loop draws and presents on the frame
   thread. A scripter module uses the getters, the mode setters, the frame-size and position
   functions and the cursor functions, from any thread. Display changes are applied on the
   program's thread only: the setters record a request that the engine hands to the program
   after the next present. None of these functions reports a message, except CreateFrameBuffer
   when it cannot make a frame buffer. */
#ifndef BRACKWEN_DISPLAY_H
#define BRACKWEN_DISPLAY_H

#include "BrackwenApi.h"
#include <windows.h>

BRACKWEN_EXTERN_C_BEGIN

/* Display modes; -1 means not set in each of them. Buffering 2 is accepted by
   InitializeDesplay and SetBufferingMode but has no frame buffer: CreateFrameBuffer makes none
   (0, with a message), and the script's Initialize receives a null root layer. The program
   uses BufferingDirect3D.
   Under BufferingGDI, CreateLayer(NULL, ...) makes built-in layers (texture layers need the
   Direct3D device): nothing is drawn rotated, shaped transitions cut (BrackwenTransition.h)
   and GetFrameImage captures a blank picture (BrackwenImage.h). */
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

/* Binds the program's window and records the buffering mode (1 GDI, 3 Direct3D) for the frame
   buffer InitializeScripter creates, resetting the requested window and enlarge modes to 0;
   0 once a frame buffer exists (the window is bound all the same). The program's thread.
   The window's procedure answers WM_USER with NotifyFrameBuffer, hands input to the input
   functions (BrackwenInput.h) and ends its message loop at WM_DESTROY, which the engine posts
   (the window is not destroyed) when the frame loop has ended. */
int BRACKWEN_CALL InitializeDesplay(HWND window, int bufferingMode);
/* Restores the window's cursor, deletes the frame buffer and its border layer. The program's
   thread, after TerminateScripter. */
void BRACKWEN_CALL TerminateDesplay(void);

/* Builds the frame buffer from the requested modes and the frame size; 0 when one exists or
   it cannot be made (a message then goes to the error catcher). InitializeScripter calls it.
   ReleaseFrameBuffer deletes it (0 when there is none); the root layer a script holds stays
   valid but draws nothing. Both are meant for the program's thread. Called from UpdateFrame
   they do not hang (what needs the program's thread waits for the frame's end), but a frame
   buffer made again has a root layer of its own, which no export hands to a script: the one
   Initialize gave stays valid and draws nothing, and under Direct3D the texture layers the
   script keeps over it (made on the old device) draw nothing on the new one either. */
int BRACKWEN_CALL CreateFrameBuffer(void);
int BRACKWEN_CALL ReleaseFrameBuffer(void);

/* Asks the program's window to apply a window mode (0 windowed, 1 full screen; other values
   only send the request): always 1. From the program's thread (an input handler) the mode is
   in force when it returns; from another thread it waits for the program's thread. A thread
   that holds RootLayerLock (UpdateFrame among them) must not wait for it: the request is then
   only posted and applied between frames, as SetWindowMode's is, the better call there. */
int BRACKWEN_CALL ChangeWindowMode(int mode);

/* The modes in force, -1 before CreateFrameBuffer. The setters record a request (values out
   of range are ignored) that the program's next NotifyFrameBuffer applies; the engine asks
   for it after the next present. A changed buffering mode is only recorded: the frame buffer
   is not rebuilt. Any thread, from UpdateFrame too. */
int BRACKWEN_CALL GetWindowMode(void);
int BRACKWEN_CALL GetBufferingMode(void);
int BRACKWEN_CALL GetEnlargeMode(void);
void BRACKWEN_CALL SetWindowMode(int mode);
void BRACKWEN_CALL SetBufferingMode(int mode);
void BRACKWEN_CALL SetEnlargeMode(int mode);

/* The logical frame: its size, and where it is shown in client coordinates. SetFrameSize is
   read by the next CreateFrameBuffer only (the program sets 1280 x 720 before
   InitializeScripter). The getters leave the output alone when it is null or there is no
   frame buffer. Any thread. */
void BRACKWEN_CALL GetFrameSize(SIZE* size);
void BRACKWEN_CALL SetFrameSize(int width, int height);
void BRACKWEN_CALL GetMappedFrameRect(RECT* rect);

/* One frame: begin, (renew), end with the bands around the frame, present. The frame loop
   calls them on the frame thread (0 without a frame buffer or root layer); a scripter module
   has no need to. */
int BRACKWEN_CALL BeginDrawFrameBuffer(void);
int BRACKWEN_CALL RenewDrawFrameBuffer(void);
int BRACKWEN_CALL EndDrawFrameBuffer(void);
int BRACKWEN_CALL UpdateFrameBuffer(void);

/* The program's answer to WM_USER, on the window's thread only: applies the requested modes
   and the cursor's visibility and lets the frame buffer recover a lost device. 0 without a
   frame buffer. It takes RootLayerLock. */
int BRACKWEN_CALL NotifyFrameBuffer(void);

/* A client point in frame coordinates: x in the low, y in the high 32 bits; 0 without a frame
   buffer. Any thread. */
int64_t BRACKWEN_CALL GetPosFrameBuffer(int x, int y);

/* The mouse cursor, in frame coordinates; nothing happens without a frame buffer. Hide and
   Show take effect at the program's next NotifyFrameBuffer, which they ask for. Any
   thread. */
void BRACKWEN_CALL MoveMouseCursor(int x, int y);
void BRACKWEN_CALL HideMouseCursor(void);
void BRACKWEN_CALL ShowMouseCursor(void);
void BRACKWEN_CALL ClipMouseCursor(int x, int y, int width, int height);
void BRACKWEN_CALL UnclipMouseCursor(void);
/* A cursor resource of the program (the program has 102) as the window class's cursor; 0, or
   an identifier without a cursor, restores the previous one. Always 1. Any thread. */
int BRACKWEN_CALL SetMouseCursor(int resourceId);

BRACKWEN_EXTERN_C_END

#endif
