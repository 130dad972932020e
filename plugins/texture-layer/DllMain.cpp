#include <objbase.h>
#include <windows.h>

namespace {

// COM is given back only by the thread that got it, and only on an unload by FreeLibrary:
// at process exit other modules may still be using it.
bool comStarted = false;

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    } else if (reason == DLL_PROCESS_DETACH && comStarted && reserved == nullptr) {
        CoUninitialize();
        comStarted = false;
    }
    return TRUE;
}
