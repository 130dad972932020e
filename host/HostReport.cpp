/*
 * Delivers one text to the engine's catcher or the debugger, then to a message box when the run is
 * attended.
 */
#include "HostReport.h"

#include "EngineBinding.h"

#include <string>
#include <windows.h>

namespace {
const wchar_t Source[] = L"Morrowlit";
}

bool Unattended() {
    wchar_t value[8] = {};
    // For a value too long for the buffer this returns the size needed, which is above 0, so it
    // still counts as set.
    const DWORD length = GetEnvironmentVariableW(L"MORROWLIT_UNATTENDED", value, 8);
    return length > 0 && !(length == 1 && value[0] == L'0');
}

void ReportToUser(const wchar_t* message, const wchar_t* caption) {
    if (EngineMessageFunction engineMessage = EngineMessage()) {
        // Passed as an argument, so that a percent sign in the message is not read as a format.
        engineMessage(Source, L"%s", message);
    } else {
        // The line the engine's default catcher would write.
        std::wstring line = std::wstring(Source) + L":" + message + L"\n";
        OutputDebugStringW(line.c_str());
    }
    if (!Unattended())
        MessageBoxW(nullptr, message, caption, MB_ICONWARNING);
}
