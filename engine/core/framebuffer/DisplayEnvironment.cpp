/*
 * Answers the frame buffers' questions about the desktop through a table of functions, by default
 * thin wrappers over the Windows calls. Callers fetch the table anew through
 * CurrentDisplayEnvironment, so a replacement takes effect at their next fetch.
 */
#include "framebuffer/DisplayEnvironment.h"

#include <atomic>

namespace {
void SystemDesktopMetrics(HWND window, int& depth, int& width, int& height) {
    HDC dc = GetDC(window);
    depth = GetDeviceCaps(dc, BITSPIXEL);
    width = GetDeviceCaps(dc, HORZRES);
    height = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(window, dc);
}
void SystemScreenSize(HWND window, int& width, int& height) {
    HDC dc = GetDC(window);
    width = GetDeviceCaps(dc, HORZRES);
    height = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(window, dc);
}
BOOL SystemEnumDisplaySettings(DWORD index, DEVMODEW* mode) {
    return EnumDisplaySettingsW(nullptr, index, mode);
}
LONG SystemChangeDisplaySettings(DEVMODEW* mode, DWORD flags) {
    return ChangeDisplaySettingsW(mode, flags);
}
int SystemMetrics(int index) {
    return GetSystemMetrics(index);
}

// Initialised with a constant address, so it is usable before any dynamic initialisation runs.
std::atomic<const DisplayEnvironment*> current{&SystemDisplayEnvironment};
} // namespace

// Positional: the order must match the members of DisplayEnvironment.
const DisplayEnvironment SystemDisplayEnvironment = {
    SystemDesktopMetrics, SystemEnumDisplaySettings, SystemChangeDisplaySettings, SystemMetrics,
    SystemScreenSize};

const DisplayEnvironment& CurrentDisplayEnvironment() {
    return *current.load();
}

void SetDisplayEnvironment(const DisplayEnvironment* environment) {
    // The pointer is kept, so the environment must outlive its use.
    current = environment ? environment : &SystemDisplayEnvironment;
}
