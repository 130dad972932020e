/* The scripter-module host: the engine's exports and what a scripter module exports. */
#ifndef BRACKWEN_SCRIPTER_H
#define BRACKWEN_SCRIPTER_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

struct LayerRecord;

/* Creates the frame buffer, loads the scripter module, calls its Initialize(argument, root
   layer) on the calling thread and starts the frame thread. 1 when all of that succeeded. */
int BRACKWEN_CALL InitializeScripter(intptr_t argument);
/* Stops the frame thread (the script's Terminate runs on it), unloads the scripter module
   and deletes the frame buffer. */
void BRACKWEN_CALL TerminateScripter(void);

/* The scripter module's exports, looked up by these names. Every one is optional. */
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
