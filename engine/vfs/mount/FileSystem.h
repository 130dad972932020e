#pragma once

#include "base/FileSystemInstance.h"

#include <loki/Singleton.h>
#include <loki/Threads.h>

#include <map>
#include <memory>
#include <string>

namespace Nollen {

// The mount table: every file system of the engine in one tree of absolute '/' paths. A path is
// served by the file system whose mount point is its longest directory prefix. One recursive
// class-level lock guards every operation; it is held for the whole call into a file system.
class FileSystem : public Loki::ClassLevelLockable<FileSystem> {
public:
    typedef std::map<std::wstring, FileSystemInstance*> MountMap;

    FileSystem();
    // Deletes every file system still mounted, in key order.
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Takes ownership of fileSystem when it succeeds.
    void Mount(const std::wstring& path, FileSystemInstance* fileSystem);
    // Hands the file system back to the caller.
    void Unmount(const std::wstring& path);

    uint32_t Iterate(const std::wstring& path, FileSystemIterationCallback* callback);
    bool IsDirectory(const std::wstring& path);
    void CreateDirectory(const std::wstring& path, bool recursive);
    StreamInstance* Open(const std::wstring& path, uint32_t access);

    static std::wstring NormalizePath(const std::wstring& path);
    // path normalised; the caller holds the lock.
    FileSystemInstance* FindFileSystem(const std::wstring& path, std::wstring& rest);

private:
    static std::wstring MountKey(const std::wstring& path);

    std::unique_ptr<MountMap> mounts_;
};

// The one mount table of the process, made at first use, destroyed at unload.
typedef Loki::SingletonHolder<FileSystem, Loki::CreateUsingNew, Loki::DefaultLifetime,
                              Loki::ClassLevelLockable>
    FileSystemHolder;

} // namespace Nollen
