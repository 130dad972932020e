#pragma once

#include <optional>
#include <string>

// A layer module's path: plug-in path, name, ".dll". Nothing is cut.
std::wstring MakeModulePath(const wchar_t* name);

// The scripter or sound module's path: plug-in path and full file name, or nothing when the
// result would not fit a path of 259 characters (a cut path would load another file).
std::optional<std::wstring> MakeFullModulePath(const wchar_t* fileName);
