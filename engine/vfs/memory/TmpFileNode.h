#pragma once

#include "base/FileSystemIterationCallback.h"
#include "memory/MemoryBlock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// One directory or file of the in-memory tree. A directory owns its children, a file its block.
class TmpFileNode {
public:
    enum Kind : uint32_t { Directory = 0, File = 1 };
    typedef std::map<std::wstring, std::unique_ptr<TmpFileNode>> ChildMap;

    TmpFileNode(TmpFileNode* parent, Kind kind, const std::wstring& name);
    TmpFileNode(const TmpFileNode&) = delete;
    TmpFileNode& operator=(const TmpFileNode&) = delete;

    TmpFileNode* Parent() const { return parent_; }
    Kind GetKind() const { return kind_; }
    bool IsFile() const { return kind_ == File; }
    const std::wstring& Name() const { return name_; }
    MemoryBlock* Block() const { return block_.get(); }
    ChildMap* Children() const { return children_.get(); }

    TmpFileNode* FindChild(const std::wstring& name) const;
    // A new child, or null when this is a file or the name is taken.
    TmpFileNode* CreateChildDirectory(const std::wstring& name);
    TmpFileNode* CreateChildFile(const std::wstring& name);
    TmpFileNode* AddChild(std::unique_ptr<TmpFileNode> child);
    void RemoveChild(const std::wstring& name);
    uint32_t Iterate(Nollen::FileSystemIterationCallback* callback) const;

private:
    TmpFileNode* parent_;
    Kind kind_;
    std::wstring name_;
    std::unique_ptr<ChildMap> children_;
    std::unique_ptr<MemoryBlock> block_;
};
