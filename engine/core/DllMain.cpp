// The engine library's entry: its own module handle and GDI+ for the library's lifetime.
#include "state/EngineModule.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {
ULONG_PTR gdiplusToken = 0;
bool gdiplusStarted = false;
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        EngineModuleHandle = module;
        Gdiplus::GdiplusStartupInput input;
        gdiplusStarted = Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr) == Gdiplus::Ok;
    } else if (reason == DLL_PROCESS_DETACH) {
        if (gdiplusStarted)
            Gdiplus::GdiplusShutdown(gdiplusToken);
    }
    return TRUE;
}
