/*
 * Builds module paths by appending a name to the plug-in path as it stands: no separator is added,
 * and a null name adds nothing.
 */
#include "modules/ModulePath.h"

#include "BrackwenSettings.h"

namespace {
constexpr size_t MaxPathCharacters = 259;
}

std::wstring MakeModulePath(const wchar_t* name) {
    std::wstring path = GetPluginPath();
    if (name)
        path += name;
    path += L".dll";
    return path;
}

std::optional<std::wstring> MakeFullModulePath(const wchar_t* fileName) {
    std::wstring path = GetPluginPath();
    if (fileName)
        path += fileName;
    if (path.size() > MaxPathCharacters)
        return std::nullopt;
    return path;
}
