/* The sound-module host: the engine's exports and what a sound module exports. */
#ifndef BRACKWEN_SOUND_H
#define BRACKWEN_SOUND_H

#include "BrackwenApi.h"
#include <windows.h>

BRACKWEN_EXTERN_C_BEGIN

/* Loads the sound module when none is loaded and calls its Initialize(window); 1 when that
   returned non-zero, 0 when the module or its Initialize is missing or it returned 0. The frame
   thread calls it when it starts; a scripter module need not. */
int BRACKWEN_CALL InitializeSound(HWND window);
/* The module's Terminate, then the module is unloaded. The frame thread calls it after the
   script's Terminate. */
void BRACKWEN_CALL TerminateSound(void);

/* Hand every argument, as the caller pushed it, to the sound module's CreateSoundInstance or
   DestroySoundInstance and return its result unchanged; 0 without a module or export. The
   engine reads none of the arguments, so a caller may pass as many as the module expects.
   Any thread, with or without RootLayerLock; the sound module says what it allows. */
intptr_t BRACKWEN_CALL CreateSound(intptr_t first, ...);
intptr_t BRACKWEN_CALL DestroySound(intptr_t first, ...);

/* The sound module's exports, looked up by these names. Every one is optional. Initialize and
   Terminate run on the frame thread; the instance functions on the caller's thread. */
typedef int(BRACKWEN_CALL* SoundInitializeFunction)(HWND window);
typedef void(BRACKWEN_CALL* SoundTerminateFunction)(void);
/* Looked up and never called by the engine. */
typedef int(BRACKWEN_CALL* SoundUpdateFrameFunction)(void);
typedef intptr_t(BRACKWEN_CALL* SoundCreateSoundInstanceFunction)(intptr_t first, ...);
typedef intptr_t(BRACKWEN_CALL* SoundDestroySoundInstanceFunction)(intptr_t first, ...);

BRACKWEN_EXTERN_C_END

#endif
