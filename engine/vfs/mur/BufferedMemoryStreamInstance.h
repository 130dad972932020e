#pragma once

#include "base/SharedReference.h"
#include "memory/MemoryStreamInstance.h"

namespace mur {

// The read-only stream over one archive entry; version 2's scrambling is removed as bytes are
// copied out. Small reads are served from a window of at most 64 KiB that is loaded where a
// read needs it; a read that would fill whole windows goes straight into the caller's buffer.
// The window is small so that its bytes are still in the cache when they are copied and an
// open stream holds little memory. Read returns only bytes that came from the archive file.
class BufferedMemoryStreamInstance : public Nollen::MemoryStreamInstance {
public:
    static constexpr uint32_t WindowSize = 64 * 1024;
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

    // Entry position of the window's first byte, NoWindow before the first load.
    uint32_t WindowStart() const { return windowStart_; }

private:
    // Bytes the window holds from the position on, loading it there when it does not;
    // 0 when the archive delivers nothing.
    uint32_t FillWindow();
    // Reads entry bytes from entryPosition on into target; returns how many came.
    uint32_t ReadArchive(uint8_t* target, uint32_t entryPosition, uint32_t count);

    SharedBlock window_;
    uint32_t windowStart_ = NoWindow;
    // Bytes of the window that came from the archive.
    uint32_t windowLength_ = 0;
    SharedStream archive_;
    // Where the archive stream stands, -1 when not known; it is this stream's alone.
    int64_t archivePosition_ = -1;
    uint32_t entryOffset_ = 0;
    uint32_t entrySize_ = 0;
    bool scrambled_ = false;
};

} // namespace mur
