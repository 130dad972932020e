/* The error catcher: the one sink for error messages and diagnostic logs. */
#ifndef BRACKWEN_ERROR_H
#define BRACKWEN_ERROR_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

/* Receives a source ("Texture::Create", a dotted identifier, or "") and a message. */
typedef int(BRACKWEN_CALL* ErrorCatcher)(const wchar_t* source, const wchar_t* message);

/* Installs a catcher (null drops every message); returns the catcher passed in. */
ErrorCatcher BRACKWEN_CALL SetErrorCatcher(ErrorCatcher catcher);
ErrorCatcher BRACKWEN_CALL GetErrorCatcher(void);

/* Formats at most 1023 characters (%s is a wide string) and hands them to the catcher.
   Returns the catcher's result, 0 without a catcher. */
int BRACKWEN_CALL ThrowErrorMessage(const wchar_t* source, const wchar_t* format, ...);

/* The system's text for the calling thread's last error; valid until the next call. */
const wchar_t* BRACKWEN_CALL GetLastErrorMessage(void);

BRACKWEN_EXTERN_C_END

#endif
