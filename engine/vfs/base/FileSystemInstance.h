#pragma once

#include "base/FileSystemIterationCallback.h"
#include "base/PropertyMap.h"
#include "base/StreamInstance.h"

#include <cstdint>
#include <string>

// The Win32 headers turn these two names into macros; every unit must see the plain names.
#include <windows.h>
#undef CreateDirectory
#undef RemoveDirectory

namespace Nollen {

// One mounted file system. Paths are relative to its own root: '/'-separated, no leading '/'.
class FileSystemInstance {
public:
    FileSystemInstance() = default;
    FileSystemInstance(const FileSystemInstance&) = delete;
    FileSystemInstance& operator=(const FileSystemInstance&) = delete;
    virtual ~FileSystemInstance();

    virtual uint32_t Iterate(const std::wstring& path, FileSystemIterationCallback* callback);
    virtual bool IsFile(const std::wstring& path);
    virtual bool IsDirectory(const std::wstring& path);
    virtual void CreateDirectory(const std::wstring& path);
    virtual void RemoveDirectory(const std::wstring& path, bool recursive);
    virtual void RemoveFile(const std::wstring& path);
    virtual PropertyMap* Stat(const std::wstring& path);
    // A new stream owned by the caller, or null.
    virtual StreamInstance* Open(const std::wstring& path, uint32_t access);
};

} // namespace Nollen
