/*
 * Declares a stream whose content lives in a borrowed memory block, so that several streams can
 * work on the same bytes, each with its own position. It starts out empty: a block and access bits
 * must be set before it can read or write.
 */
#pragma once

#include "base/StreamInstance.h"
#include "memory/MemoryBlock.h"

namespace Nollen {

// A stream over one memory block, which it never owns. Positions are 32-bit.
class MemoryStreamInstance : public StreamInstance {
public:
    MemoryStreamInstance() = default;

    bool Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;
    int64_t GetSize() override;

    MemoryBlock* Block() const { return block_; }
    // The block must outlive its use here; the position stays as it was.
    void SetBlock(MemoryBlock* block) { block_ = block; }
    uint32_t Access() const { return access_; }
    void SetAccess(uint32_t access) { access_ = access; }
    uint32_t Position() const { return position_; }
    // Not checked against the block's size, unlike Seek.
    void SetPosition(uint32_t position) { position_ = position; }

protected:
    MemoryBlock* block_ = nullptr;
    uint32_t position_ = 0;
    uint32_t access_ = 0;
};

} // namespace Nollen
