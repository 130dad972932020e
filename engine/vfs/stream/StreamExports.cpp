// The file layer's exports: the tree of mounts at start-up and stream handles over it.
#include "BrackwenError.h"
#include "BrackwenStream.h"
#include "memory/BlockPool.h"
#include "memory/TmpFileSystemInstance.h"
#include "mount/FileSystem.h"
#include "mount/PathFunctions.h"
#include "native/OSNativeFileSystemInstance.h"
#include "stream/MountedArchives.h"
#include "stream/StreamHandleEntries.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const wchar_t* const Source = L"Brackwen.Brackwen.Stream";
// Must stay in lower case: IsArchiveExtension folds only the file's extension before comparing.
const std::wstring ArchiveExtension = L".mur";

// Whether the base mounts are in place; a second InitializeStream only adds archives.
bool baseMounted = false;

// Folds ASCII letters only. ".MUR" matches, while "mur" without its dot already fails on the
// length.
bool IsArchiveExtension(const std::wstring& extension) {
    if (extension.size() != ArchiveExtension.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i) {
        const wchar_t unit = extension[i];
        const wchar_t folded = (unit >= L'A' && unit <= L'Z') ? unit + (L'a' - L'A') : unit;
        if (folded != ArchiveExtension[i])
            return false;
    }
    return true;
}

// The game folder, read whole; empty when it cannot be read.
std::wstring CurrentDirectory() {
    // The first call gives the size with the terminator, the second the length without it: 20,
    // then 19. If the directory changes to a longer one in between, the second call returns a size
    // that does not fit the buffer, and the next attempt measures again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0)
            return std::wstring();
        std::vector<wchar_t> buffer(needed + 1, 0);
        const DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (got == 0)
            return std::wstring();
        if (got < buffer.size())
            return std::wstring(buffer.data(), got);
    }
    return std::wstring();
}

// Each instance stays in its unique_ptr until Mount has returned, so a Mount that throws does not
// leak it; release then leaves it to the table. baseMounted is set last, so an exception on the
// way leaves it false.
void MountBase(Nollen::FileSystem& table) {
    std::unique_ptr<Nollen::FileSystemInstance> root(new Nollen::TmpFileSystemInstance);
    table.Mount(L"/", root.get());
    root.release();

    const std::wstring gameFolder = CurrentDirectory();
    // Only reported: the /data and /temp areas are still mounted, and the base then counts as in
    // place.
    if (gameFolder.empty()) {
        ThrowErrorMessage(Source, L"the game folder cannot be read; nothing is mounted at /boot");
    } else {
        std::unique_ptr<Nollen::FileSystemInstance> boot(
            new Nollen::OSNativeFileSystemInstance(gameFolder));
        table.Mount(L"/boot", boot.get());
        boot.release();
    }
    for (const wchar_t* path : {L"/data", L"/temp"}) {
        std::unique_ptr<Nollen::FileSystemInstance> area(new Nollen::TmpFileSystemInstance);
        table.Mount(path, area.get());
        area.release();
    }
    baseMounted = true;
}

void MountArchive(Nollen::FileSystem& table, const std::wstring& name, const std::wstring& stem,
                  std::vector<std::wstring>& mountedNow) {
    if (MountedArchives.count(stem)) {
        // Mounted by an earlier start is fine; a second name for the same stem is not.
        if (std::find(mountedNow.begin(), mountedNow.end(), stem) != mountedNow.end())
            ThrowErrorMessage(Source, L"the archive '%s' is not mounted: /data/%s/ is taken",
                              name.c_str(), stem.c_str());
        return;
    }
    std::unique_ptr<mur::MURFileSystem> archive(new mur::MURFileSystem(name));
    // The archive is read through /boot, so the base mounts must exist by now. When loading or
    // mounting throws, the unique_ptr deletes the archive, its stem stays out of the map and the
    // caller goes on with the next file.
    try {
        archive->LoadArchive(L"/boot/" + name);
        table.Mount(L"/data/" + stem + L"/", archive.get());
    } catch (const std::exception& e) {
        ThrowErrorMessage(Source, L"the archive '%s' is not mounted: %S", name.c_str(), e.what());
        return;
    }
    MountedArchives[stem] = archive.release();
    mountedNow.push_back(stem);
}

// The part before the last '/'.
std::wstring ParentOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Whether anything of that name is there, asked of the file system that serves the path.
bool Exists(Nollen::FileSystem& table, const std::wstring& path) {
    // The guard spans both the lookup and the questions put to the instance it finds. The lookup
    // fills rest with the part of the path that this instance is asked about.
    Nollen::FileSystem::Lock guard;
    std::wstring rest;
    Nollen::FileSystemInstance* fileSystem =
        table.FindFileSystem(Nollen::FileSystem::NormalizePath(path), rest);
    return fileSystem && (fileSystem->IsFile(rest) || fileSystem->IsDirectory(rest));
}

SharedStream OpenShared(Nollen::FileSystem& table, const std::wstring& path, uint32_t access) {
    return SharedStream(table.Open(path, access));
}

} // namespace

extern "C" {

// Returns 1 even when a step failed; failures reach the user through ThrowErrorMessage. The names
// are gathered completely before the first archive is mounted, so the table is not changed while
// it is being iterated.
int32_t BRACKWEN_CALL InitializeStream(void) {
    try {
        Nollen::FileSystem& table = Nollen::FileSystemHolder::Instance();
        if (!baseMounted)
            MountBase(table);
        std::vector<std::wstring> names;
        // A failed listing has its own handler, so the names gathered before the failure are still
        // tried as archives.
        try {
            fsicCreateFileList list(names);
            table.Iterate(L"/boot/", &list);
        } catch (const std::exception& e) {
            ThrowErrorMessage(Source, L"the game folder cannot be listed: %S", e.what());
        }
        std::vector<std::wstring> mountedNow;
        for (const std::wstring& name : names) {
            std::wstring stem, extension;
            SplitExtension(name, &stem, &extension);
            if (IsArchiveExtension(extension))
                MountArchive(table, name, stem, mountedNow);
        }
    } catch (const std::exception& e) {
        ThrowErrorMessage(Source, L"the file system cannot be set up: %S", e.what());
    } catch (...) {
        ThrowErrorMessage(Source, L"the file system cannot be set up");
    }
    return 1;
}

// Takes down the archives only. The base mounts and baseMounted stay, so a later InitializeStream
// goes straight to looking for archives.
void BRACKWEN_CALL TerminateStream(void) {
    try {
        Nollen::FileSystem& table = Nollen::FileSystemHolder::Instance();
        for (auto& archive : MountedArchives) {
            try {
                // Unmounting comes before the delete, because the table would otherwise point at a
                // freed file system. If it throws, the archive is left alive, since the table may
                // still use it.
                table.Unmount(L"/data/" + archive.first + L"/");
            } catch (const std::exception& e) {
                ThrowErrorMessage(Source, L"%S", e.what());
                continue;
            }
            delete archive.second;
        }
    } catch (...) {
    }
    // Drops the pointers just deleted and frees the stems; MountArchive skips a stem that is still
    // in the map.
    MountedArchives.clear();
    // The windows kept for later archive reads go back to the system.
    BlockPool::Empty();
}

StreamHandle* BRACKWEN_CALL OpenStream(const wchar_t* path, int32_t mode) {
    if (!path)
        return nullptr;
    const uint32_t unsignedMode = static_cast<uint32_t>(mode);
    static const int32_t accessOfMode[] = {3, 1, 2, 3, 3};
    // The unsigned comparison catches negative modes too: -1 becomes 4294967295. A mode outside
    // the table gets access 0 and still goes on to the /boot attempt.
    const int32_t access = unsignedMode <= OpenAppend ? accessOfMode[unsignedMode] : 0;
    try {
        Nollen::FileSystem& table = Nollen::FileSystemHolder::Instance();
        const std::wstring relative = path;
        SharedStream stream;
        // The read-write open comes first because it keeps an existing file. Only when it gives
        // nothing does a write-only open create the file, which is then opened again for both
        // directions. If that gives nothing either, the /boot attempt below follows.
        if (mode == OpenTemporary) {
            const std::wstring p = L"/temp/" + relative;
            table.CreateDirectory(ParentOf(p), true);
            stream = OpenShared(table, p, AccessRead | AccessWrite);
            if (!stream) {
                SharedStream created = OpenShared(table, p, AccessWrite);
                stream = OpenShared(table, p, AccessRead | AccessWrite);
            }
        }
        // A mounted archive takes precedence over the game folder: "bgm/a.ogg" is looked for as
        // /data/bgm/a.ogg, which bgm.mur would serve, and only then as /boot/bgm/a.ogg.
        if (access == AccessRead)
            stream = OpenShared(table, L"/data/" + relative, AccessRead);
        if (!stream) {
            const std::wstring p = L"/boot/" + relative;
            // Opening a native file does not create its folder, so the folder has to be there
            // before a new file can be made.
            table.CreateDirectory(ParentOf(p), true);
            stream = OpenShared(table, p, static_cast<uint32_t>(access));
            if (!stream && mode == OpenAppend) {
                // Only a file that is not there is created: the write-only open empties one.
                if (!Exists(table, p)) {
                    SharedStream created = OpenShared(table, p, AccessWrite);
                    stream = OpenShared(table, p, AccessRead | AccessWrite);
                }
            }
        }
        if (!stream)
            return nullptr;
        // The read-write open starts at the beginning, so appending needs this move.
        if (mode == OpenAppend)
            stream->Seek(0, SeekEnd);
        return CreateStreamHandle(stream, access);
    } catch (...) {
        return nullptr;
    }
}

void BRACKWEN_CALL CloseStream(StreamHandle* handle) {
    if (!handle || !handle->Release)
        return;
    try {
        // Release answers 1 only when the last count is gone. Until then the handle must stay,
        // because other holders still use it.
        if (handle->Release(handle))
            DestroyStreamHandle(handle);
    } catch (...) {
    }
}

} // extern "C"
