#pragma once

#include "base/FileSystemInstance.h"
#include "mur/FileNode.h"

#include <memory>

namespace mur {

// The read-only file system over one archive of the game folder: one flat directory whose
// entries are found without regard to case.
class MURFileSystem : public Nollen::FileSystemInstance {
public:
    // name: the archive's file name in the game folder, extension included.
    explicit MURFileSystem(const std::wstring& name);
    ~MURFileSystem() override;

    // path: "/boot/" + name. An archive that does not open or read stays empty.
    void LoadArchive(const std::wstring& path);
    // Reads the header and index from a stream at the archive's start. A damaged index keeps
    // only the entries that are whole and is reported through the error catcher.
    void ReadIndex(Nollen::StreamInstance& stream);

    FileNode* Find(const std::wstring& path);

    uint32_t Iterate(const std::wstring& path,
                     Nollen::FileSystemIterationCallback* callback) override;
    bool IsFile(const std::wstring& path) override;
    bool IsDirectory(const std::wstring& path) override;
    void CreateDirectory(const std::wstring& path) override;
    void RemoveDirectory(const std::wstring& path, bool recursive) override;
    void RemoveFile(const std::wstring& path) override;
    PropertyMap* Stat(const std::wstring& path) override;
    Nollen::StreamInstance* Open(const std::wstring& path, uint32_t access) override;

    const std::wstring& Name() const { return name_; }
    uint16_t Version() const { return version_; }
    FileNode* Root() { return root_.get(); }

private:
    void EnsureRoot();
    static FileNode* MakeFileNode(const IndexEntry& entry, const std::wstring& name);

    std::wstring name_;
    std::unique_ptr<FileNode> root_;
    uint16_t version_ = 0;
};

} // namespace mur
