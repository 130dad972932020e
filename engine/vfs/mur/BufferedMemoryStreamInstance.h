#pragma once

#include "base/SharedReference.h"
#include "memory/MemoryStreamInstance.h"

namespace mur {

// The read-only stream over one archive entry. It reads the entry through a window of at most
// 10 MiB and removes version 2's scrambling from the bytes as it hands them out. Read returns only
// bytes that came from the archive file.
class BufferedMemoryStreamInstance : public Nollen::MemoryStreamInstance {
public:
    static constexpr uint32_t WindowSize = 0xA00000;
    static constexpr uint32_t NoWindow = 0xFFFFFFFF;

    BufferedMemoryStreamInstance() = default;
    ~BufferedMemoryStreamInstance() override;

    void AttachWindow(const SharedBlock& block);
    // offset: the entry's absolute position in the archive.
    void SetEntry(const SharedStream& archive, uint32_t offset, uint32_t size, bool scrambled);

    bool Seek(int64_t offset, int32_t origin) override;
    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;
    int64_t GetSize() override;

    uint32_t WindowStart() const { return windowStart_; }

private:
    // Makes the window hold the position; false when the archive did not deliver it.
    bool FillWindow(uint32_t& offsetInWindow);

    SharedBlock window_;
    uint32_t windowStart_ = NoWindow;
    // Bytes of the window that came from the archive.
    uint32_t windowLength_ = 0;
    SharedStream archive_;
    uint32_t entryOffset_ = 0;
    uint32_t entrySize_ = 0;
    bool scrambled_ = false;
};

} // namespace mur
