/*
 * Serves files and directories from a tree of nodes under one root. Operations resolve their
 * relative path through FindNode; those that create something resolve the parent and handle the
 * last name separately. Open hands out streams over a file's own block, so streams of one file see
 * the same bytes. The tree takes no lock here; FileSystem holds its own around the calls it passes
 * on.
 */
#include "memory/TmpFileSystemInstance.h"

#include "base/PathWalk.h"
#include "memory/MemoryStreamInstance.h"
#include "mount/PathFunctions.h"

namespace Nollen {

TmpFileSystemInstance::TmpFileSystemInstance() {
    CreateRoot();
}

TmpFileSystemInstance::~TmpFileSystemInstance() = default;

void TmpFileSystemInstance::CreateRoot() {
    root_.reset(new TmpFileNode(nullptr, TmpFileNode::Directory, std::wstring()));
}

void TmpFileSystemInstance::ResetRoot() {
    CreateRoot();
}

// An empty path gives the root; the empty name in "a//b" is looked up like any other.
TmpFileNode* TmpFileSystemInstance::FindNode(const std::wstring& path) const {
    return WalkPath(
        root_.get(), path, [](TmpFileNode* node) { return node->IsFile(); },
        [](TmpFileNode* node, const std::wstring& name) { return node->FindChild(name); });
}

uint32_t TmpFileSystemInstance::Iterate(const std::wstring& path,
                                        FileSystemIterationCallback* callback) {
    TmpFileNode* node = FindNode(path);
    if (!node)
        ThrowNoSuchFile();
    return node->Iterate(callback);
}

bool TmpFileSystemInstance::IsFile(const std::wstring& path) {
    TmpFileNode* node = FindNode(path);
    return node && node->IsFile();
}

bool TmpFileSystemInstance::IsDirectory(const std::wstring& path) {
    TmpFileNode* node = FindNode(path);
    return node && !node->IsFile();
}

void TmpFileSystemInstance::CreateDirectory(const std::wstring& path) {
    std::wstring trimmed = path;
    // "a/b/" must become "a/b" first, or the split would give an empty name instead of "b".
    RemoveTrailingSlashes(trimmed);
    std::wstring parentPath, name;
    SplitFileName(trimmed, &parentPath, &name);
    TmpFileNode* parent = FindNode(parentPath);
    if (!parent)
        ThrowNoSuchFile();
    // An existing entry of that name, or a file as parent, makes this do nothing; a missing parent
    // throws above.
    if (!parent->IsFile() && !parent->FindChild(name))
        parent->CreateChildDirectory(name);
}

void TmpFileSystemInstance::RemoveDirectory(const std::wstring& path, bool recursive) {
    TmpFileNode* node = FindNode(path);
    if (!node || node->IsFile())
        return;
    // Without recursive, a directory goes only when it is empty, and the root never.
    if (!recursive && (!node->Children()->empty() || node == root_.get()))
        return;
    // The root has no parent to be removed from, so a new empty root replaces the whole tree.
    if (node == root_.get()) {
        ResetRoot();
        return;
    }
    node->Parent()->RemoveChild(node->Name());
}

void TmpFileSystemInstance::RemoveFile(const std::wstring& path) {
    TmpFileNode* node = FindNode(path);
    if (node && node->IsFile())
        node->Parent()->RemoveChild(node->Name());
}

StreamInstance* TmpFileSystemInstance::Open(const std::wstring& path, uint32_t access) {
    TmpFileNode* node = nullptr;
    // The mask ignores AccessAtEnd: 2 and 6 create a file, while 3, read with write, opens an
    // existing one.
    if ((access & (AccessRead | AccessWrite)) == AccessWrite) {
        // Write alone makes a new file; nothing is ever truncated.
        std::wstring parentPath, name;
        SplitFileName(path, &parentPath, &name);
        TmpFileNode* parent = FindNode(parentPath);
        if (!parent || parent->IsFile() || parent->FindChild(name))
            return nullptr;
        node = parent->CreateChildFile(name);
    } else {
        node = FindNode(path);
    }
    if (!node || !node->IsFile())
        return nullptr;
    MemoryStreamInstance* stream = new MemoryStreamInstance;
    // The node keeps owning the block, so the stream is usable only while the file stays in the
    // tree.
    stream->SetBlock(node->Block());
    stream->SetAccess(access);
    if (access & AccessAtEnd)
        stream->SetPosition(node->Block()->Size());
    return stream;
}

} // namespace Nollen
