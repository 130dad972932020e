#pragma once

#include "BrackwenError.h"

// The initial catcher: one line "source:message" on the debugger output.
int BRACKWEN_CALL DefaultErrorCatcher(const wchar_t* source, const wchar_t* message);

// Shared with the Direct3D frame buffer, which writes its reset failure text here.
constexpr size_t LastErrorMessageLength = 2048;
wchar_t* LastErrorMessageBuffer();
