#pragma once

#include <windows.h>

// The engine library's own module handle, stored when the library is attached.
extern HMODULE EngineModuleHandle;
