#pragma once

#include <string>
#include <vector>

namespace Nollen {

// Receives the bare names of a listing. Owned by the caller, never deleted through here.
class FileSystemIterationCallback {
public:
    virtual void OnFile(const std::wstring& name) = 0;
    virtual void OnDirectory(const std::wstring&) {}

protected:
    ~FileSystemIterationCallback() = default;
};

} // namespace Nollen

// Collects file names into a list the caller owns; directories are passed over.
class fsicCreateFileList : public Nollen::FileSystemIterationCallback {
public:
    explicit fsicCreateFileList(std::vector<std::wstring>& names) : names_(names) {}
    void OnFile(const std::wstring& name) override { names_.push_back(name); }

private:
    std::vector<std::wstring>& names_;
};
