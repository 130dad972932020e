#pragma once

#include <string>

// Path helpers shared by the mount table and the file systems. Outputs may be null.

// stem + extension ('.' included); no extension when the last '/' follows the last '.'.
void SplitExtension(const std::wstring& path, std::wstring* stem, std::wstring* extension);
// The part before the last '/' (without it) and the part after it.
void SplitFileName(const std::wstring& path, std::wstring* directory, std::wstring* name);
// Drops every trailing '/'; a path of only '/' becomes empty.
void RemoveTrailingSlashes(std::wstring& path);

[[noreturn]] void ThrowNoSuchFile();
[[noreturn]] void ThrowFileSystemNotFound(const std::wstring& path);
