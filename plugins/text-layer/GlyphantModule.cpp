// The module's exports besides InstantiationLayer, and its entry point.
#include "BrackwenD3d9.h"

#include <objbase.h>

namespace {

// Kept as the engine hands it over; text is drawn without the device, through the base
// layer's own commands.
d3d9::ID3d9Manager* manager = nullptr;

// COM is given back only on the thread that started it here, only when it was started, and
// not while the process ends (other modules may be gone by then).
DWORD comThread = 0;

} // namespace

extern "C" {

int32_t BRACKWEN_CALL Initialize(d3d9::ID3d9Manager* deviceManager, int32_t) {
    if (!deviceManager || manager)
        return 0;
    manager = deviceManager;
    return 1;
}

void BRACKWEN_CALL Terminate(void) {}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            comThread = GetCurrentThreadId();
    } else if (reason == DLL_PROCESS_DETACH) {
        if (!reserved && comThread && comThread == GetCurrentThreadId())
            CoUninitialize();
    }
    return TRUE;
}

} // extern "C"
