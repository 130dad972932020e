/*
 * Gathers debug strings as lines of text, from any thread, until the next capture starts. The
 * constructor empties the list and registers Handler, which recognises the two print exceptions,
 * stores their text and lets the raising thread go on; Texts() hands out what has come so far. The
 * system calls Handler without an instance, so the list and its mutex are static and shared by all
 * captures.
 */
#pragma once

// Captures what the process writes to the debugger output while an instance lives.
// Wine raises DBG_PRINTEXCEPTION_C for OutputDebugString; a vectored handler takes the text.

#include <mutex>
#include <string>
#include <vector>
#include <windows.h>

class DebugOutputCapture {
public:
    DebugOutputCapture() {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
        // The 1 puts Handler ahead of the vectored handlers already registered.
        handler_ = AddVectoredExceptionHandler(1, &Handler);
    }
    ~DebugOutputCapture() { RemoveVectoredExceptionHandler(handler_); }

    std::vector<std::string> Texts() const {
        std::lock_guard<std::mutex> lock(Mutex());
        // Returned as a copy made under the lock, since other threads may still be adding lines.
        return Lines();
    }

private:
    static constexpr DWORD PrintException = 0x40010006;      // narrow text
    static constexpr DWORD PrintExceptionWide = 0x4001000A;  // wide text

    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        if (record->ExceptionCode == PrintException && record->NumberParameters >= 2) {
            // The first parameter is the length with the terminator counted, the second the text's
            // address. The loop below strips the terminator so that lines compare equal to plain
            // literals.
            const size_t length = record->ExceptionInformation[0];
            const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
            std::string line(text, length);
            while (!line.empty() && line.back() == '\0')
                line.pop_back();
            std::lock_guard<std::mutex> lock(Mutex());
            Lines().push_back(line);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        if (record->ExceptionCode == PrintExceptionWide && record->NumberParameters >= 2) {
            const int length = static_cast<int>(record->ExceptionInformation[0]);
            const wchar_t* text = reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]);
            // A UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for
            // its two units, so the buffer cannot be too short. Ten units get 30 bytes, and the
            // resize then cuts the line to the bytes written.
            std::string line(static_cast<size_t>(length) * 3, '\0');
            line.resize(WideCharToMultiByte(CP_UTF8, 0, text, length, &line[0],
                                            static_cast<int>(line.size()), nullptr, nullptr));
            while (!line.empty() && line.back() == '\0')
                line.pop_back();
            std::lock_guard<std::mutex> lock(Mutex());
            Lines().push_back(line);
            // Handled here: the system raises no narrow copy after it.
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        // Other exceptions, C++ throws among them, go on to the next handler untouched.
        return EXCEPTION_CONTINUE_SEARCH;
    }

    PVOID handler_ = nullptr;
};
