/*
 * Maps paths onto a folder of the Windows file system. A path is appended to root_ as it stands,
 * after StaysInside has accepted it. A refused path looks like an ordinary failure: the queries
 * answer false, Open returns null, and listing, creating and removing throw.
 */
#include "native/OSNativeFileSystemInstance.h"

#include "base/Exceptions.h"
#include "native/OSNativeStreamInstance.h"
#include "native/ReservedNames.h"

namespace Nollen {

namespace {
bool StaysInside(const std::wstring& path) {
    return !LeavesGameFolder(path);
}

DWORD Attributes(const std::wstring& root, const std::wstring& path) {
    // Refused paths get the value that Windows returns for missing ones, so IsFile and IsDirectory
    // need no separate test.
    if (!StaysInside(path))
        return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW((root + path).c_str());
}
} // namespace

OSNativeFileSystemInstance::OSNativeFileSystemInstance(const std::wstring& root) : root_(root) {
    // Paths are joined by plain appending, so "game" becomes "game/". An empty root stays empty,
    // since a lone slash would turn relative paths into paths from the drive's root.
    if (!root_.empty() && root_.back() != L'\\' && root_.back() != L'/')
        root_ += L'/';
}

OSNativeFileSystemInstance::~OSNativeFileSystemInstance() = default;

uint32_t OSNativeFileSystemInstance::Iterate(const std::wstring& path,
                                             FileSystemIterationCallback* callback) {
    // The path has to bring its own closing separator: "data/" lists the folder, while "data"
    // would match names that begin with data. The pattern *.* also matches names without a dot.
    const std::wstring pattern = root_ + path + L"*.*";
    WIN32_FIND_DATAW found;
    HANDLE search =
        StaysInside(path) ? FindFirstFileW(pattern.c_str(), &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE)
        ThrowIOExceptionW(L"cannot open directory '" + pattern + L"'");
    uint32_t count = 0;
    // FindFirstFileW has already delivered the first entry, so the body runs before the next one
    // is fetched.
    do {
        const std::wstring name = found.cFileName;
        // Windows lists the folder itself and its parent as entries; they are left out of the
        // count as well as the callbacks.
        if (name == L"." || name == L"..")
            continue;
        ++count;
        if (!callback)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            callback->OnDirectory(name);
        else
            callback->OnFile(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

bool OSNativeFileSystemInstance::IsFile(const std::wstring& path) {
    const DWORD attributes = Attributes(root_, path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool OSNativeFileSystemInstance::IsDirectory(const std::wstring& path) {
    const DWORD attributes = Attributes(root_, path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void OSNativeFileSystemInstance::CreateDirectory(const std::wstring& path) {
    // The order of the two tests matters: Windows is not called for a path that was refused.
    if (!StaysInside(path) || !CreateDirectoryW((root_ + path).c_str(), nullptr))
        ThrowIOExceptionW(L"cannot create directory '" + path + L"'");
}

void OSNativeFileSystemInstance::RemoveDirectory(const std::wstring& path, bool recursive) {
    if (recursive)
        ThrowIOExceptionW(L"recursive directory remove is not yet implemented");
    // RemoveDirectoryW removes empty directories only, so a directory with contents ends in this
    // exception.
    if (!StaysInside(path) || !RemoveDirectoryW((root_ + path).c_str()))
        ThrowIOExceptionW(L"cannot remove directory '" + root_ + path + L"'");
}

void OSNativeFileSystemInstance::RemoveFile(const std::wstring& path) {
    if (!StaysInside(path) || !DeleteFileW((root_ + path).c_str()))
        ThrowIOExceptionW(L"cannot remove file '" + root_ + path + L"'");
}

PropertyMap* OSNativeFileSystemInstance::Stat(const std::wstring&) {
    ThrowIOExceptionW(L"stat is not yet implemented");
}

StreamInstance* OSNativeFileSystemInstance::Open(const std::wstring& path, uint32_t access) {
    if (!StaysInside(path))
        return nullptr;
    // Opening without write access needs an existing file, and a directory is turned away too.
    // With write access the decision is left to the stream's constructor.
    if (!(access & AccessWrite) && !IsFile(path))
        return nullptr;
    // An exception from the constructor becomes null, so callers have one kind of failure to
    // handle.
    try {
        return new OSNativeStreamInstance(root_ + path, access);
    } catch (...) {
        return nullptr;
    }
}

} // namespace Nollen
