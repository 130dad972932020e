#pragma once

#include <string>

namespace Nollen {

// Walks a path of '/'-separated names from root, as every file system of the tree reads
// its relative paths: child(node, name) gives the named child or null. A file has no
// children, and a path that ends in '/' names no file. Null when nothing is there.
template <typename Node, typename IsFile, typename Child>
Node* WalkPath(Node* root, const std::wstring& path, IsFile isFile, Child child) {
    Node* node = root;
    size_t begin = 0;
    for (;;) {
        size_t end = path.find(L'/', begin);
        if (end == std::wstring::npos) {
            if (begin == path.size())
                break;
            end = path.size();
        }
        if (isFile(node))
            return nullptr;
        node = child(node, path.substr(begin, end - begin));
        if (!node)
            return nullptr;
        if (end == path.size())
            break;
        begin = end + 1;
    }
    if (!path.empty() && path.back() == L'/' && isFile(node))
        return nullptr;
    return node;
}

} // namespace Nollen
