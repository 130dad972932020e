/*
 * Builds and changes the in-memory tree one directory level at a time. A node has either a child
 * map or a block, and a null children_ makes the child operations on a file answer null, 0 or
 * nothing. New children pass through AddChild, which keeps names unique within a directory.
 */
#include "memory/TmpFileNode.h"

TmpFileNode::TmpFileNode(TmpFileNode* parent, Kind kind, const std::wstring& name)
    : parent_(parent), kind_(kind), name_(name) {
    if (kind == Directory)
        children_.reset(new ChildMap);
    else
        block_.reset(new MemoryBlock);
}

TmpFileNode* TmpFileNode::FindChild(const std::wstring& name) const {
    if (!children_)
        return nullptr;
    const auto found = children_->find(name);
    return found == children_->end() ? nullptr : found->second.get();
}

TmpFileNode* TmpFileNode::CreateChildDirectory(const std::wstring& name) {
    return AddChild(std::unique_ptr<TmpFileNode>(new TmpFileNode(this, Directory, name)));
}

TmpFileNode* TmpFileNode::CreateChildFile(const std::wstring& name) {
    return AddChild(std::unique_ptr<TmpFileNode>(new TmpFileNode(this, File, name)));
}

// A refused child is destroyed here, since the parameter owns it.
TmpFileNode* TmpFileNode::AddChild(std::unique_ptr<TmpFileNode> child) {
    if (!children_ || children_->count(child->Name()))
        return nullptr;
    child->parent_ = this;
    TmpFileNode* added = child.get();
    (*children_)[child->Name()] = std::move(child);
    return added;
}

// Erasing the entry destroys the whole subtree with its blocks, so streams over them must not be
// used afterwards.
void TmpFileNode::RemoveChild(const std::wstring& name) {
    if (children_)
        children_->erase(name);
}

// Goes through files and directories in name order; a null callback just counts them. The callback
// must not remove the child it is given, as the loop still stands on it.
uint32_t TmpFileNode::Iterate(Nollen::FileSystemIterationCallback* callback) const {
    uint32_t count = 0;
    if (!children_)
        return count;
    for (const auto& child : *children_) {
        ++count;
        if (!callback)
            continue;
        if (child.second->IsFile())
            callback->OnFile(child.first);
        else
            callback->OnDirectory(child.first);
    }
    return count;
}
