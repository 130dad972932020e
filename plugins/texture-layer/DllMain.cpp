#include <objbase.h>
#include <windows.h>

namespace {

// COM is given back only on the thread that got it here, only on an unload by FreeLibrary (at
// process exit other modules may still be using it): another thread's COM is its own.
DWORD comThread = 0;

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            comThread = GetCurrentThreadId();
    } else if (reason == DLL_PROCESS_DETACH && comThread && reserved == nullptr) {
        if (comThread == GetCurrentThreadId())
            CoUninitialize();
        comThread = 0;
    }
    return TRUE;
}
