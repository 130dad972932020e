/*
 * Declares a file system whose directories and files are nodes under a single owned root and are
 * released with it. Stat is not overridden, so it keeps the base answer, null.
 */
#pragma once

#include "base/FileSystemInstance.h"
#include "memory/TmpFileNode.h"

#include <memory>

namespace Nollen {

// A file system held entirely in memory; nothing is ever written to disk.
class TmpFileSystemInstance : public FileSystemInstance {
public:
    TmpFileSystemInstance();
    ~TmpFileSystemInstance() override;

    uint32_t Iterate(const std::wstring& path, FileSystemIterationCallback* callback) override;
    bool IsFile(const std::wstring& path) override;
    bool IsDirectory(const std::wstring& path) override;
    void CreateDirectory(const std::wstring& path) override;
    void RemoveDirectory(const std::wstring& path, bool recursive) override;
    void RemoveFile(const std::wstring& path) override;
    StreamInstance* Open(const std::wstring& path, uint32_t access) override;

    // Null when nothing is there. The node stays owned by the tree and is valid until it or a
    // directory above it is removed.
    TmpFileNode* FindNode(const std::wstring& path) const;

private:
    void CreateRoot();
    void ResetRoot();

    std::unique_ptr<TmpFileNode> root_;
};

} // namespace Nollen
