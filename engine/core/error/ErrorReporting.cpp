#include "error/ErrorReporting.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <windows.h>

namespace {
constexpr size_t MessageLength = 1024;

std::atomic<ErrorCatcher> currentCatcher{DefaultErrorCatcher};
wchar_t lastErrorMessage[LastErrorMessageLength];

// Appends text to line[0..length) without passing limit characters.
size_t AppendBounded(wchar_t* line, size_t length, size_t limit, const wchar_t* text) {
    for (; text && *text && length < limit; ++text)
        line[length++] = *text;
    return length;
}
} // namespace

int BRACKWEN_CALL DefaultErrorCatcher(const wchar_t* source, const wchar_t* message) {
    wchar_t line[MessageLength];
    const size_t limit = MessageLength - 1;
    size_t n = AppendBounded(line, 0, limit, source);
    n = AppendBounded(line, n, limit, L":");
    n = AppendBounded(line, n, limit, message);
    if (n >= 2 && n < limit && line[n - 1] != L'\r' && line[n - 1] != L'\n')
        line[n++] = L'\n';
    line[n] = 0;
    OutputDebugStringW(line);
    return 0;
}

wchar_t* LastErrorMessageBuffer() { return lastErrorMessage; }

extern "C" {

ErrorCatcher BRACKWEN_CALL SetErrorCatcher(ErrorCatcher catcher) {
    currentCatcher.store(catcher);
    return catcher;
}

ErrorCatcher BRACKWEN_CALL GetErrorCatcher(void) { return currentCatcher.load(); }

int BRACKWEN_CALL ThrowErrorMessage(const wchar_t* source, const wchar_t* format, ...) {
    // Read once: another thread may remove the catcher meanwhile.
    const ErrorCatcher catcher = currentCatcher.load();
    if (!catcher)
        return 0;
    wchar_t buffer[MessageLength] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        // msvcrt's formatter: there %s in a wide format is a wide string, as every caller
        // means it. It leaves a cut result unterminated; the buffer's last unit stays 0.
        _vsnwprintf(buffer, MessageLength - 1, format, args);
        va_end(args);
    }
    buffer[MessageLength - 1] = 0;
    return catcher(source ? source : L"", buffer);
}

const wchar_t* BRACKWEN_CALL GetLastErrorMessage(void) {
    const DWORD code = GetLastError();
    std::memset(lastErrorMessage, 0, sizeof lastErrorMessage);
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), lastErrorMessage,
                   LastErrorMessageLength, nullptr);
    lastErrorMessage[LastErrorMessageLength - 1] = 0;
    return lastErrorMessage;
}
}
