#pragma once

#include <windows.h>

// The engine library is bound lazily: the first call of one of its functions loads it from
// the plug-in folder through PluginLoadHook. CheckEngineBinding makes that load happen before
// the first call, so that a missing library or function is reported instead of raising the
// lazy-binding failure, which nothing could catch.

// "./plugin/" followed by the library's file name, or null when it does not fit.
bool PluginLibraryPath(const char* fileName, char (&path)[260]);

// Loads the engine as the first call would and looks up every function the program calls.
// On failure: false, and missing names the library or the first missing function; loadError
// is the loader's error when the library itself could not be loaded, else 0.
bool CheckEngineBinding(const char*& missing, DWORD& loadError);

// The engine's ThrowErrorMessage when the engine is loaded (looked up, not imported), else null.
using EngineMessageFunction = int(__cdecl*)(const wchar_t* source, const wchar_t* format, ...);
EngineMessageFunction EngineMessage();
