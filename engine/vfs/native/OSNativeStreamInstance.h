#pragma once

#include "base/StreamInstance.h"

#include <fstream>

namespace Nollen {

// A game-folder file through the standard buffered file stream, opened in byte mode with
// shared access. Positions are 64-bit.
class OSNativeStreamInstance : public StreamInstance {
public:
    // Opens the file or throws IOException "can not open file" + path.
    OSNativeStreamInstance(const std::wstring& path, uint32_t access);
    ~OSNativeStreamInstance() override;

    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;
    int64_t GetSize() override;

    uint32_t Access() const { return access_; }

private:
    void CheckOpen() const;

    std::fstream file_;
    uint32_t access_ = 0;
};

} // namespace Nollen
