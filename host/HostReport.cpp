/*
 * Passes each message on twice: first to the engine's error function or the debugger output, then
 * to standard error or a message box, as Unattended decides. Standard error gets the line with the
 * source name in front, the box only the message.
 */
#include "HostReport.h"

#include "EngineBinding.h"

namespace {
const wchar_t Source[] = L"Morrowlit";

// A console takes UTF-16 as it is; a file or pipe gets UTF-8 bytes.
void WriteToStandardError(const std::wstring& line) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!error || error == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    DWORD consoleMode = 0;
    if (GetConsoleMode(error, &consoleMode)) {
        WriteConsoleW(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const int units = static_cast<int>(line.size());
    // With an explicit length no terminator is counted, so the string holds exactly the converted
    // bytes.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, line.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), units, &utf8[0], size, nullptr, nullptr);
    WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}
} // namespace

bool Unattended() {
    wchar_t value[8] = {};
    const DWORD length = GetEnvironmentVariableW(L"MORROWLIT_UNATTENDED", value, 8);
    // A value too long for the buffer returns the size it needs, so it still counts as set; 0
    // covers unset and empty.
    return length > 0 && !(length == 1 && value[0] == L'0');
}

void ReportToUser(const wchar_t* message, const wchar_t* caption) {
    // The line the engine's default catcher writes.
    const std::wstring line = std::wstring(Source) + L":" + message + L"\n";
    // The message is passed as an argument, so a percent sign in it is not read as a format.
    if (EngineMessageFunction engineMessage = EngineMessage())
        engineMessage(Source, L"%s", message);
    else
        OutputDebugStringW(line.c_str());
    if (Unattended())
        WriteToStandardError(line);
    else
        MessageBoxW(nullptr, message, caption, MB_ICONWARNING);
}

std::wstring SystemErrorText(DWORD code) {
    wchar_t text[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 512, nullptr);
    std::wstring line(text);
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n'))
        line.pop_back();
    // A failed lookup leaves the zeroed buffer empty, and the code is then given in decimal.
    return line.empty() ? std::to_wstring(code) : line;
}
