#pragma once

// The machine's load average, printed with the figures of benchmarks that share the machine.

#include <windows.h>

#include <string>

// The first three fields of the host's /proc/loadavg as Wine shows it on drive Z:, or
// "unknown" where there is none.
inline std::string BenchLoadAverage() {
    HANDLE file = CreateFileW(L"Z:\\proc\\loadavg", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "unknown";
    char text[128] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, text, sizeof text - 1, &read, nullptr) && read > 0;
    CloseHandle(file);
    if (!ok)
        return "unknown";
    std::string fields(text, read);
    size_t end = 0;
    for (int i = 0; i < 3 && end != std::string::npos; ++i)
        end = fields.find(' ', end + (i > 0 ? 1 : 0));
    return fields.substr(0, end);
}
