#pragma once

#include "base/FileSystemInstance.h"

namespace Nollen {

// One directory of the Windows file system (the game folder). Paths are used as root + path.
// A path holding ':' or a device name (LeavesGameFolder) is refused by every operation: it could
// name a drive, a stream or a device outside the directory.
class OSNativeFileSystemInstance : public FileSystemInstance {
public:
    explicit OSNativeFileSystemInstance(const std::wstring& root);
    ~OSNativeFileSystemInstance() override;

    uint32_t Iterate(const std::wstring& path, FileSystemIterationCallback* callback) override;
    bool IsFile(const std::wstring& path) override;
    bool IsDirectory(const std::wstring& path) override;
    void CreateDirectory(const std::wstring& path) override;
    void RemoveDirectory(const std::wstring& path, bool recursive) override;
    void RemoveFile(const std::wstring& path) override;
    PropertyMap* Stat(const std::wstring& path) override;
    StreamInstance* Open(const std::wstring& path, uint32_t access) override;

    const std::wstring& Root() const { return root_; }

private:
    std::wstring root_;
};

} // namespace Nollen
