/*
 * Splits and trims path strings by searching from the end, and raises the errors shared by callers
 * whose path leads nowhere. The split functions clear their outputs before they read the path, so
 * an output must not be the path string itself.
 */
#include "mount/PathFunctions.h"

#include "base/Exceptions.h"

void SplitExtension(const std::wstring& path, std::wstring* stem, std::wstring* extension) {
    if (stem)
        stem->clear();
    if (extension)
        extension->clear();
    if (path.empty())
        return;
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'/');
    // In "a.b/c" the dot belongs to a directory, so the whole path is the stem; "a/c.txt" gives
    // "a/c" and ".txt".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && slash > dot)) {
        if (stem)
            *stem = path;
        return;
    }
    if (stem)
        *stem = path.substr(0, dot);
    if (extension)
        *extension = path.substr(dot);
}

void SplitFileName(const std::wstring& path, std::wstring* directory, std::wstring* name) {
    if (directory)
        directory->clear();
    if (name)
        name->clear();
    if (path.empty())
        return;
    // "a/b" gives "a" and "b", "/b" an empty directory, "a/" an empty name.
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) {
        if (name)
            *name = path;
        return;
    }
    if (directory)
        *directory = path.substr(0, slash);
    if (name)
        *name = path.substr(slash + 1);
}

void RemoveTrailingSlashes(std::wstring& path) {
    // For "a//" this is 0, and the path is cut to length 1.
    const size_t last = path.find_last_not_of(L'/');
    path.erase(last == std::wstring::npos ? 0 : last + 1);
}

void ThrowNoSuchFile() {
    ThrowIOExceptionW(L"no such file or directory");
}

void ThrowFileSystemNotFound(const std::wstring& path) {
    ThrowFileSystemException(L"could not find filesystem at path '" + path + L"'");
}
