/*
 * Routes operations on absolute paths to the file system mounted nearest above them. Iterate,
 * IsDirectory, CreateDirectory and Open normalise the path, let FindFileSystem split it into a
 * mount and a rest under the lock, and pass the rest on. Mount keys end in '/', so a trailing '/'
 * matters: "/a/" reaches the file system mounted there, while "/a" is looked up in the one that
 * holds the directory.
 */
#include "mount/FileSystem.h"

#include "base/Exceptions.h"
#include "mount/PathFunctions.h"

#include <algorithm>
#include <vector>

namespace Nollen {

FileSystem::FileSystem() : mounts_(new MountMap) {}

FileSystem::~FileSystem() {
    for (auto& mount : *mounts_)
        delete mount.second;
}

std::wstring FileSystem::MountKey(const std::wstring& path) {
    std::wstring key = NormalizePath(path);
    // NormalizePath returns at least "/", so back() has a character to read.
    if (key.back() != L'/')
        key += L'/';
    return key;
}

void FileSystem::Mount(const std::wstring& path, FileSystemInstance* fileSystem) {
    const std::wstring key = MountKey(path);
    Lock guard;
    // No other file system could hold the root's directory, so the root is mounted without this
    // check. It has to come first, because the check needs a file system to ask.
    if (key != L"/") {
        if (!IsDirectory(key))
            CreateDirectory(key, false);
        if (!IsDirectory(key))
            ThrowFileSystemException(L"cannot mount filesystem: the mount point '" + key +
                                     L"' is not directory");
    }
    if (mounts_->count(key))
        ThrowFileSystemException(L"cannot mount filesystem: the mount point '" + key +
                                 L"' is already mounted");
    (*mounts_)[key] = fileSystem;
}

// Only the entry goes: the file system is not deleted, and the caller must still have its pointer,
// as none is returned.
void FileSystem::Unmount(const std::wstring& path) {
    const std::wstring key = MountKey(path);
    Lock guard;
    const auto found = mounts_->find(key);
    if (found == mounts_->end())
        ThrowFileSystemException(L"there ara no filesystem at mount point '" + key + L"'");
    mounts_->erase(found);
}

uint32_t FileSystem::Iterate(const std::wstring& path, FileSystemIterationCallback* callback) {
    std::wstring p = NormalizePath(path);
    // The added '/' makes a mount point list the file system mounted there rather than the
    // directory it covers.
    if (p.back() != L'/')
        p += L'/';
    Lock guard;
    std::wstring rest;
    FileSystemInstance* fileSystem = FindFileSystem(p, rest);
    if (!fileSystem)
        ThrowFileSystemNotFound(p);
    return fileSystem->Iterate(rest, callback);
}

bool FileSystem::IsDirectory(const std::wstring& path) {
    Lock guard;
    const std::wstring p = NormalizePath(path);
    std::wstring rest;
    FileSystemInstance* fileSystem = FindFileSystem(p, rest);
    if (!fileSystem)
        ThrowFileSystemNotFound(p);
    RemoveTrailingSlashes(rest);
    return fileSystem->IsDirectory(rest);
}

void FileSystem::CreateDirectory(const std::wstring& path, bool recursive) {
    Lock guard;
    std::wstring p = NormalizePath(path);
    // Without its trailing '/' the path cannot match its own mount key, so the directory is made
    // in the file system above it.
    RemoveTrailingSlashes(p);
    if (!recursive) {
        std::wstring rest;
        FileSystemInstance* fileSystem = FindFileSystem(p, rest);
        if (!fileSystem)
            ThrowFileSystemNotFound(p);
        fileSystem->CreateDirectory(rest);
        return;
    }
    std::wstring prefix;
    size_t begin = 0;
    // "/a/b" tries "/", "/a/" and "/a/b/" in turn, creating what is not there. The root, trimmed
    // to nothing, leaves at once.
    while (begin <= p.size()) {
        size_t end = p.find(L'/', begin);
        if (end == std::wstring::npos) {
            if (begin == p.size())
                break;
            end = p.size();
        }
        prefix += p.substr(begin, end - begin);
        prefix += L'/';
        if (!IsDirectory(prefix))
            CreateDirectory(prefix, false);
        begin = end + 1;
    }
}

StreamInstance* FileSystem::Open(const std::wstring& path, uint32_t access) {
    Lock guard;
    const std::wstring p = NormalizePath(path);
    std::wstring rest;
    FileSystemInstance* fileSystem = FindFileSystem(p, rest);
    if (!fileSystem)
        ThrowFileSystemNotFound(p);
    return fileSystem->Open(rest, access);
}

std::wstring FileSystem::NormalizePath(const std::wstring& path) {
    std::wstring text = path;
    // A leading '\' also gets a '/' in front; the empty component this makes is dropped in the
    // last loop.
    if (text.empty() || text[0] != L'/')
        text.insert(text.begin(), L'/');
    std::replace(text.begin(), text.end(), L'\\', L'/');

    std::vector<std::wstring> components;
    size_t begin = 1;
    for (size_t slash; (slash = text.find(L'/', begin)) != std::wstring::npos; begin = slash + 1)
        components.push_back(text.substr(begin, slash - begin));
    const std::wstring tail = text.substr(begin);

    std::wstring result;
    // A final "." or ".." stands for a directory, so it joins the components and the result ends
    // in '/': "/a/b/.." becomes "/a/".
    if (tail == L"." || tail == L"..")
        components.push_back(tail);
    else
        result = tail;

    // From the last component back: ".." takes the component just before it with it,
    // whatever that is, so nothing climbs above the root.
    for (size_t i = components.size(); i-- > 0;) {
        const std::wstring& component = components[i];
        if (component.empty() || component == L".")
            continue;
        if (component == L"..") {
            // Together with the loop's own step this passes over the name before the "..": for
            // "/a/b/../c", i goes from 2 to 0, skipping b, and the result is "/a/c".
            if (i > 0)
                --i;
            continue;
        }
        result = component + L"/" + result;
    }
    return L"/" + result;
}

// Tries the longest directory prefix first: "/a/b/c" looks for "/a/b/", "/a/" and "/", and a match
// at "/a/" leaves the rest "b/c". A path with no '/' gives null.
FileSystemInstance* FileSystem::FindFileSystem(const std::wstring& path, std::wstring& rest) {
    size_t i = path.rfind(L'/');
    while (i != std::wstring::npos) {
        const auto found = mounts_->find(path.substr(0, i + 1));
        if (found != mounts_->end()) {
            rest = path.substr(i + 1);
            return found->second;
        }
        // Position 0 is the last candidate, and leaving here also keeps i - 1 from wrapping.
        if (i == 0)
            ThrowFileSystemException(L"could not find the root filesystem");
        i = path.rfind(L'/', i - 1);
    }
    return nullptr;
}

} // namespace Nollen
