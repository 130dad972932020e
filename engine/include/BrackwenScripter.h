/* The scripter-module host: the engine's exports and what a scripter module exports. */
#ifndef BRACKWEN_SCRIPTER_H
#define BRACKWEN_SCRIPTER_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

struct LayerRecord;

/* Creates the frame buffer, loads the scripter module (the plug-in path and SetScripterModule's
   name), calls its Initialize(argument, root layer) on the calling thread and starts the frame
   thread. 1 when Initialize returned non-zero; 0 when the module or its Initialize is missing
   or Initialize returned 0 (no frame thread then runs, and nothing will end the program: the
   program reports it and shuts the engine down). The program calls it once, on its thread;
   from the frame thread, or while holding RootLayerLock with the frame thread running, it
   refuses with a message and returns 0. */
int BRACKWEN_CALL InitializeScripter(intptr_t argument);
/* Stops the frame thread after its current frame (the script's Terminate runs on it), unloads
   the scripter module and deletes the frame buffer. It waits for the frame thread without a
   time-out: the program calls it on its thread after its message loop; a scripter module
   never calls it (from the frame thread, while holding RootLayerLock with the frame thread
   running, or from inside a call into the scripter module it refuses with a message). */
void BRACKWEN_CALL TerminateScripter(void);

/* The scripter module's exports, looked up by these names when it is loaded. Every one is
   optional.

   Initialize runs on the program's thread before the frame thread starts; it may call any
   engine function and receives the root layer (null when the frame buffer could not be made),
   which stays valid until Terminate has returned. Return 0 to refuse to start. The program
   sets the frame rate (SetMaxFPS(55)) after Initialize has returned, when the first frames may
   already run: a game that wants another rate sets it from UpdateFrame whenever GetMaxFPS()
   differs from it.

   UpdateFrame runs once per frame on the frame thread, holding RootLayerLock, between the
   begin and the end of the frame's drawing: draw the frame onto the root layer here. Every
   engine function may be called from it except those that wait for the program's thread
   (ChangeWindowMode: ask with SetWindowMode instead) and the program's own (InitializeScripter,
   TerminateScripter, InitializeStream, TerminateStream, the display set-up and the input
   functions). Return 0 to end the game after this frame: the engine then calls Terminate,
   stops the sound module and posts WM_DESTROY to the program's window (the one given to
   InitializeDesplay), whose message loop then ends.

   Terminate runs once on the frame thread after the last frame: destroy your layers and close
   your streams here.

   The handlers (OnMouseDown to OnExit) run on the program's thread without RootLayerLock,
   at the same time as UpdateFrame. Positions are frame coordinates. OnMouseDown also reports
   every change of Shift and Ctrl (flags without a button). OnExit means that the player closed
   the window or pressed Alt+F4: the game decides when it ends (UpdateFrame returning 0). */
typedef int(BRACKWEN_CALL* ScripterInitializeFunction)(intptr_t argument, struct LayerRecord* root);
typedef void(BRACKWEN_CALL* ScripterTerminateFunction)(void);
/* 0 ends the frame loop after the current frame. */
typedef int(BRACKWEN_CALL* ScripterUpdateFrameFunction)(void);
typedef void(BRACKWEN_CALL* ScripterOnMouseDownFunction)(int flags, int x, int y);
typedef void(BRACKWEN_CALL* ScripterOnMouseUpFunction)(int flags, int x, int y);
typedef void(BRACKWEN_CALL* ScripterOnMouseMoveFunction)(int x, int y);
typedef void(BRACKWEN_CALL* ScripterOnMouseWheelFunction)(int delta);
typedef void(BRACKWEN_CALL* ScripterOnKeyDownFunction)(int virtualKey);
typedef void(BRACKWEN_CALL* ScripterOnKeyUpFunction)(int virtualKey);
typedef void(BRACKWEN_CALL* ScripterOnExitFunction)(void);
/* Looked up and never called by the engine. */
typedef intptr_t(BRACKWEN_CALL* ScripterSaveFunction)(void);
typedef intptr_t(BRACKWEN_CALL* ScripterLoadFunction)(void);
typedef intptr_t(BRACKWEN_CALL* ScripterCanSaveFunction)(void);
typedef intptr_t(BRACKWEN_CALL* ScripterCanLoadFunction)(void);

BRACKWEN_EXTERN_C_END

#endif
