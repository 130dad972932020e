#pragma once

#include "base/PropertyMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mur {

struct FileNode;

// File information of a node; offset is the absolute archive position of the entry.
struct FileInfo {
    std::wstring name;
    uint32_t offset = 0;
    uint32_t seedid = 0;
    uint32_t datasize = 0;
    uint32_t packsize = 0;
    std::unique_ptr<PropertyMap> properties{new PropertyMap};
};

// One index record of a directory. The node is made when a lookup or a listing first reaches it.
struct IndexEntry {
    std::wstring name;
    uint32_t nameStart = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    std::unique_ptr<FileNode> node;
};

struct FileNode {
    enum Type : uint32_t { Directory = 0, File = 1 };

    FileInfo info;
    FileNode* parent = nullptr;
    uint32_t type = Directory;
    std::wstring name;
    // Directories only, sorted in the archive name order.
    std::unique_ptr<std::vector<IndexEntry>> entries;
};

// The archive name order: up to the first 0 unit, 'A'..'Z' folded to 'a'..'z', unsigned units.
int CompareArchiveNames(const std::wstring& a, const std::wstring& b);

} // namespace mur
