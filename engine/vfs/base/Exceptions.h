#pragma once

#include <stdexcept>
#include <string>

// The file layer's failures. Their texts are narrow: "cause: " and the message.

class IOException : public std::runtime_error {
public:
    explicit IOException(const std::string& message);
};

class StringConvertException : public std::runtime_error {
public:
    StringConvertException();
};

class InaccessibleResourceException : public std::domain_error {
public:
    explicit InaccessibleResourceException(const std::string& message);
};

namespace Nollen {
class FileSystemException : public std::domain_error {
public:
    explicit FileSystemException(const std::string& message);
};
} // namespace Nollen

std::string MakeCauseText(const std::string& message);

// Each UTF-16 unit up to U+00FF becomes the byte of the same value; any other unit throws
// StringConvertException.
std::string NarrowString(const std::wstring& text);

[[noreturn]] void ThrowIOException(const std::string& message);
[[noreturn]] void ThrowIOExceptionW(const std::wstring& message);
[[noreturn]] void ThrowInaccessibleResource(const std::string& message);
[[noreturn]] void ThrowFileSystemException(const std::wstring& message);
