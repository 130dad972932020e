/*
 * Presents one archive as a read-only directory. The constructor makes an empty root, LoadArchive
 * fills it through ReadIndex, and from then on Find is the lookup behind listing, queries, Stat
 * and Open. Find searches by halves, so the entries must stay sorted by CompareArchiveNames. Nodes
 * are made on demand and belong to their index entries. Open relies on version_, which ReadIndex
 * sets, to decide whether a stream has to descramble.
 */
#include "mur/MURFileSystem.h"

#include "base/Exceptions.h"
#include "base/PathWalk.h"
#include "base/SharedReference.h"
#include "mount/FileSystem.h"
#include "mount/PathFunctions.h"
#include "mur/BufferedMemoryStreamInstance.h"

#include <algorithm>
#include <cstdio>

namespace mur {

namespace {
const std::wstring HostPrefix = L"/boot";

// equal_range compares in both directions, entry with name and name with entry, so both overloads
// are needed. They must agree with the sort in ReadIndex.
struct EntryBefore {
    bool operator()(const IndexEntry& entry, const std::wstring& name) const {
        return CompareArchiveNames(entry.name, name) < 0;
    }
    bool operator()(const std::wstring& name, const IndexEntry& entry) const {
        return CompareArchiveNames(name, entry.name) < 0;
    }
};
} // namespace

MURFileSystem::MURFileSystem(const std::wstring& name) : name_(name) {
    EnsureRoot();
}

MURFileSystem::~MURFileSystem() = default;

void MURFileSystem::EnsureRoot() {
    // An existing root is kept with its entries, which lets the constructor and ReadIndex both
    // call this.
    if (root_)
        return;
    root_.reset(new FileNode);
    root_->type = FileNode::Directory;
    SplitFileName(name_, nullptr, &root_->name);
    root_->entries.reset(new std::vector<IndexEntry>);
}

void MURFileSystem::LoadArchive(const std::wstring& path) {
    std::unique_ptr<Nollen::StreamInstance> stream(
        Nollen::FileSystemHolder::Instance().Open(path, AccessRead));
    // This stream serves the index alone and is released on return; Open gets another one for the
    // entry's data.
    if (stream)
        ReadIndex(*stream);
}

// The caller takes ownership. The parent is left null for Find to fill in, and both sizes are the
// same because an index entry carries just one.
FileNode* MURFileSystem::MakeFileNode(const IndexEntry& entry, const std::wstring& name) {
    FileNode* node = new FileNode;
    node->type = FileNode::File;
    node->name = name;
    node->info.offset = entry.offset;
    node->info.datasize = entry.size;
    node->info.packsize = entry.size;
    return node;
}

FileNode* MURFileSystem::Find(const std::wstring& path) {
    const auto isFile = [](FileNode* node) { return node->type == FileNode::File; };
    // Entries are sorted by name without regard to case; a node is made at its first visit.
    const auto child = [this](FileNode* node, const std::wstring& name) -> FileNode* {
        std::vector<IndexEntry>& entries = *node->entries;
        // Names that compare equal form a run, and the first entry of it is the one a path
        // reaches. Iterate still lists and counts the others.
        const auto run = std::equal_range(entries.begin(), entries.end(), name, EntryBefore());
        if (run.first == run.second)
            return nullptr;
        IndexEntry& entry = *run.first;
        // A node made here takes the spelling of the lookup that reached it first, while one made
        // by Iterate takes the spelling of the index.
        if (!entry.node)
            entry.node.reset(MakeFileNode(entry, name));
        // Nodes made by Iterate have no parent yet, so it is set at the first lookup.
        if (!entry.node->parent)
            entry.node->parent = node;
        return entry.node.get();
    };
    return Nollen::WalkPath(root_.get(), path, isFile, child);
}

uint32_t MURFileSystem::Iterate(const std::wstring& path,
                                Nollen::FileSystemIterationCallback* callback) {
    FileNode* node = Find(path);
    if (!node)
        ThrowNoSuchFile();
    // A path to a file is no error: it lists nothing and counts as 0. A path that is not found
    // throws.
    if (node->type == FileNode::File)
        return 0;
    uint32_t count = 0;
    for (IndexEntry& entry : *node->entries) {
        // Counting comes before the callback test, so a null callback can be used to get just the
        // number of entries.
        ++count;
        if (!entry.node)
            entry.node.reset(MakeFileNode(entry, entry.name));
        if (!callback)
            continue;
        if (entry.node->type == FileNode::Directory)
            callback->OnDirectory(entry.node->name);
        else
            callback->OnFile(entry.node->name);
    }
    return count;
}

bool MURFileSystem::IsFile(const std::wstring& path) {
    FileNode* node = Find(path);
    return node && node->type == FileNode::File;
}

bool MURFileSystem::IsDirectory(const std::wstring& path) {
    FileNode* node = Find(path);
    return node && node->type == FileNode::Directory;
}

void MURFileSystem::CreateDirectory(const std::wstring& path) {
    ThrowIOExceptionW(L"cannot create directory '" + name_ + L"/" + path + L"'");
}

void MURFileSystem::RemoveDirectory(const std::wstring& path, bool recursive) {
    // The recursive case is told apart first and has its own message; neither case removes
    // anything.
    if (recursive)
        ThrowIOExceptionW(L"recursive directory remove is not yet implemented");
    ThrowIOExceptionW(L"cannot remove directory '" + name_ + L"/" + path + L"'");
}

void MURFileSystem::RemoveFile(const std::wstring& path) {
    ThrowIOExceptionW(L"cannot remove file '" + name_ + L"/" + path + L"'");
}

PropertyMap* MURFileSystem::Stat(const std::wstring& path) {
    FileNode* node = Find(path);
    if (!node || node->type != FileNode::File)
        return nullptr;
    auto number = [](uint32_t value) {
        wchar_t text[260];
        swprintf(text, 260, L"%d", static_cast<int>(value));
        return std::wstring(text);
    };
    // The map belongs to the node and is refilled on each call, so the caller must not free it,
    // and repeated calls for one file return the same pointer.
    PropertyMap& properties = *node->info.properties;
    properties[L"name"] = node->info.name;
    properties[L"offset"] = number(node->info.offset);
    properties[L"seedid"] = number(node->info.seedid);
    properties[L"datasize"] = number(node->info.datasize);
    properties[L"packsize"] = number(node->info.packsize);
    return &properties;
}

Nollen::StreamInstance* MURFileSystem::Open(const std::wstring& path, uint32_t access) {
    // Read access is required even if write access is asked for as well.
    if (!(access & AccessRead))
        return nullptr;
    FileNode* node = Find(path);
    if (!node || node->type != FileNode::File)
        return nullptr;
    // The window is written from the archive before any byte of it is handed out.
    SharedBlock window(new MemoryBlock(MemoryBlock::Storage::Reused));
    // Every entry stream reads the archive through a stream of its own.
    SharedStream archive(
        Nollen::FileSystemHolder::Instance().Open(HostPrefix + L"/" + name_, AccessRead));
    if (!archive)
        return nullptr;
    std::unique_ptr<BufferedMemoryStreamInstance> stream(new BufferedMemoryStreamInstance);
    stream->AttachWindow(window);
    // A request that includes writing still gets a stream, but one without access bits, so its
    // Read delivers 0 bytes.
    stream->SetAccess((access & AccessWrite) ? 0 : access);
    stream->SetEntry(archive, node->info.offset, node->info.datasize, version_ == 2);
    // Until here the smart pointer frees the stream if a step of the setup throws; now ownership
    // passes to the caller.
    return stream.release();
}

} // namespace mur
