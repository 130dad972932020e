// The engine's error catcher as a list the test can read.
#pragma once

#include "BrackwenError.h"

#include <string>
#include <utility>
#include <vector>

namespace texturetest {

class ErrorLog {
public:
    // The list is cleared before Catch goes in, so a new log starts empty. All instances share
    // that one list, so a second log made while the first still lives also wipes what the first
    // had gathered. The catcher handed back here is put in again by the destructor, so nested logs
    // must end in the reverse order of their start.
    ErrorLog() {
        Lines().clear();
        previous_ = SetErrorCatcher(Catch);
    }
    ~ErrorLog() { SetErrorCatcher(previous_); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // (source, message) in the order they came.
    const std::vector<std::pair<std::wstring, std::wstring>>& Entries() const { return Lines(); }
    bool Has(const std::wstring& source, const std::wstring& message) const {
        for (const auto& entry : Lines())
            if (entry.first == source && entry.second == message)
                return true;
        return false;
    }
    bool HasSource(const std::wstring& source) const {
        for (const auto& entry : Lines())
            if (entry.first == source)
                return true;
        return false;
    }

private:
    static std::vector<std::pair<std::wstring, std::wstring>>& Lines() {
        static std::vector<std::pair<std::wstring, std::wstring>> lines;
        return lines;
    }
    // Static because the catcher is a plain function pointer with no context argument, which is
    // also why the list is static. Null pointers are replaced first, since building a std::wstring
    // from null is undefined.
    static int BRACKWEN_CALL Catch(const wchar_t* source, const wchar_t* message) {
        Lines().emplace_back(source ? source : L"", message ? message : L"");
        return 1;
    }
    ErrorCatcher previous_ = nullptr;
};

} // namespace texturetest
