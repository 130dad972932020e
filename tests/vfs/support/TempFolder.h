/*
 * Gives a test a fresh directory and deletes it with its contents when the object goes, and adds
 * two helpers that look at files directly through Windows. The constructor claims a new name,
 * operator/ builds paths below it, and the destructor hands the root to RemoveTree.
 */
#pragma once

// A folder of its own under the system's temporary folder, removed with everything in it.

#include <string>
#include <windows.h>

class TempFolder {
public:
    explicit TempFolder(const wchar_t* tag = L"vfs") {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, base);
        // CreateDirectoryW fails for a name that exists, so the number goes up until the folder is
        // newly made by this object.
        for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
            path_ = std::wstring(base) + tag + L"-" + std::to_wstring(n);
            if (CreateDirectoryW(path_.c_str(), nullptr))
                break;
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

    static void RemoveTree(const std::wstring& path) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // Following these entries would lead back into the same folder or up into its
                // parent.
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring child = path + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(child);
                } else {
                    // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                    SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(child.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        // Works only on an empty folder, hence after the children and after the search handle is
        // closed.
        RemoveDirectoryW(path.c_str());
    }

private:
    std::wstring path_;
};

// A file that cannot be opened reads as empty. Sharing both accesses lets it read a file that is
// still open for writing elsewhere.
inline std::string ReadWholeFile(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// True for folders too.
inline bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
