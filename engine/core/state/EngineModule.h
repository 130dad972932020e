#pragma once

#include <windows.h>

// The engine library's own module handle, stored when the library is attached.
extern HMODULE EngineModuleHandle;

// How the library is being detached, recorded by its entry point before the globals go.
// At process exit the other threads are gone and the modules the engine loaded may already
// have been detached: nothing may wait, unload a module or call into one. On an unload by
// FreeLibrary the loader lock is held: nothing may wait for a thread.
enum class EngineDetach { None, Unload, ProcessExit };

void RecordEngineDetach(EngineDetach detach);
EngineDetach CurrentEngineDetach();

inline bool EngineProcessExiting() {
    return CurrentEngineDetach() == EngineDetach::ProcessExit;
}
inline bool EngineDetaching() {
    return CurrentEngineDetach() != EngineDetach::None;
}
