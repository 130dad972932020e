/*
 * Builds the file layer's exceptions and throws them through helpers; wide messages are narrowed
 * first, so a failed conversion replaces the intended exception.
 */
#include "base/Exceptions.h"

IOException::IOException(const std::string& message) : std::runtime_error(MakeCauseText(message)) {}

// The fixed text carries no "cause: " prefix, unlike the other exceptions here.
StringConvertException::StringConvertException() : std::runtime_error("codecvt error") {}

// std::domain_error is a std::logic_error, so a handler for std::runtime_error does not catch
// this.
InaccessibleResourceException::InaccessibleResourceException(const std::string& message)
    : std::domain_error(MakeCauseText(message)) {}

Nollen::FileSystemException::FileSystemException(const std::string& message)
    : std::domain_error(MakeCauseText(message)) {}

std::string MakeCauseText(const std::string& message) {
    return "cause: " + message;
}

std::string NarrowString(const std::wstring& text) {
    // The classic locale's conversion, done here rather than through the runtime's facet:
    // that facet follows the C library's locale, which the host switches to Japanese.
    std::string result;
    result.reserve(text.size());
    for (wchar_t unit : text) {
        // U+00E9 passes and becomes byte 0xE9; U+3042 throws, as does either half of a surrogate
        // pair.
        if (static_cast<unsigned>(unit) > 0xFF)
            throw StringConvertException();
        result.push_back(static_cast<char>(static_cast<unsigned char>(unit)));
    }
    return result;
}

void ThrowIOException(const std::string& message) {
    throw IOException(message);
}

void ThrowIOExceptionW(const std::wstring& message) {
    throw IOException(NarrowString(message));
}

void ThrowInaccessibleResource(const std::string& message) {
    throw InaccessibleResourceException(message);
}

// A message containing U+3042 leaves here as StringConvertException, a std::runtime_error, not as
// a std::domain_error.
void ThrowFileSystemException(const std::wstring& message) {
    throw Nollen::FileSystemException(NarrowString(message));
}
