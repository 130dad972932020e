/*
 * Gives each file system operation a default that does nothing: no entries, no files or
 * directories, null from Stat and Open. A derived file system overrides what it supports, and the
 * rest fails quietly, without an exception.
 */
#include "base/FileSystemInstance.h"

namespace Nollen {

FileSystemInstance::~FileSystemInstance() = default;
uint32_t FileSystemInstance::Iterate(const std::wstring&, FileSystemIterationCallback*) {
    return 0;
}
bool FileSystemInstance::IsFile(const std::wstring&) {
    return false;
}
bool FileSystemInstance::IsDirectory(const std::wstring&) {
    return false;
}
void FileSystemInstance::CreateDirectory(const std::wstring&) {}
void FileSystemInstance::RemoveDirectory(const std::wstring&, bool) {}
void FileSystemInstance::RemoveFile(const std::wstring&) {}
PropertyMap* FileSystemInstance::Stat(const std::wstring&) {
    return nullptr;
}
StreamInstance* FileSystemInstance::Open(const std::wstring&, uint32_t) {
    return nullptr;
}

} // namespace Nollen
