/* The error catcher: the one sink for error messages and diagnostic logs. The default catcher
   writes each message as the line "source:message" to the debugger output.

   Any thread, with or without RootLayerLock: the engine reports from the program's thread and
   from the frame thread at the same time, so a catcher of your own must accept calls from
   both. The catcher pointer is read and written without a lock. */
#ifndef BRACKWEN_ERROR_H
#define BRACKWEN_ERROR_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

/* Receives a source ("Texture::Create", a dotted identifier, or "") and a message. */
typedef int(BRACKWEN_CALL* ErrorCatcher)(const wchar_t* source, const wchar_t* message);

/* Installs a catcher (null drops every message); returns the catcher passed in, not the one it
   replaced: ask GetErrorCatcher first to keep that. */
ErrorCatcher BRACKWEN_CALL SetErrorCatcher(ErrorCatcher catcher);
ErrorCatcher BRACKWEN_CALL GetErrorCatcher(void);

/* Formats at most 1023 characters (%s is a wide string; longer text is cut) and hands them
   with source to the catcher. Returns the catcher's result, 0 without a catcher (nothing is
   formatted then). Throws nothing. */
int BRACKWEN_CALL ThrowErrorMessage(const wchar_t* source, const wchar_t* format, ...);

/* The system's text for the calling thread's last error (empty when the system has none),
   in one engine buffer shared by every thread: valid until the next call from any thread. */
const wchar_t* BRACKWEN_CALL GetLastErrorMessage(void);

BRACKWEN_EXTERN_C_END

#endif
