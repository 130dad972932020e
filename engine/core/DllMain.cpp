// The engine library's entry. It only records: the globals are built before it runs at
// attach and destroyed after it at detach, and nothing that may wait or load (GDI+, the
// drives) runs under the loader lock here.
#include "state/EngineModule.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH)
        EngineModuleHandle = module;
    else if (reason == DLL_PROCESS_DETACH)
        RecordEngineDetach(reserved ? EngineDetach::ProcessExit : EngineDetach::Unload);
    return TRUE;
}
