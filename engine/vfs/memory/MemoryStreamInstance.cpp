/*
 * Moves bytes between a caller's buffer and a memory block, at a position each stream keeps for
 * itself. The block's lock is held across a size check and the copy that follows, so another
 * stream cannot resize the block in between. Without a block, Seek throws while the other calls
 * return 0.
 */
#include "memory/MemoryStreamInstance.h"

#include "base/Exceptions.h"

#include <cstring>

namespace Nollen {

bool MemoryStreamInstance::Seek(int64_t offset, int32_t origin) {
    if (!block_)
        ThrowInaccessibleResource("the resource is not accessible");
    MemoryBlock::Guard guard(*block_);
    const int64_t size = block_->Size();
    int64_t target;
    switch (origin) {
    case SeekBegin:
        target = offset;
        break;
    case SeekCurrent:
        target = static_cast<int64_t>(position_) + offset;
        break;
    case SeekEnd:
        target = size + offset;
        break;
    default:
        return false;
    }
    // The end itself is a valid target and nothing beyond it is, so the cast to 32 bits below
    // loses nothing.
    if (target < 0 || target > size)
        return false;
    position_ = static_cast<uint32_t>(target);
    return true;
}

int64_t MemoryStreamInstance::Tell() {
    return block_ ? position_ : 0;
}

uint32_t MemoryStreamInstance::Read(void* buffer, uint32_t size) {
    if (!block_ || !(access_ & AccessRead))
        return 0;
    MemoryBlock::Guard guard(*block_);
    const uint32_t blockSize = block_->Size();
    // Another stream may have shrunk the block below this position; the subtraction below would
    // then wrap.
    if (position_ >= blockSize)
        return 0;
    const uint32_t n = size < blockSize - position_ ? size : blockSize - position_;
    std::memcpy(buffer, block_->Data() + position_, n);
    position_ += n;
    return n;
}

uint32_t MemoryStreamInstance::Write(const void* buffer, uint32_t size) {
    if (!block_ || !(access_ & AccessWrite))
        return 0;
    MemoryBlock::Guard guard(*block_);
    // Positions are 32-bit: an end past 4 GiB - 1 is storage that cannot be had.
    if (size > UINT32_MAX - position_)
        ThrowIOException("insufficient memory");
    const uint32_t end = position_ + size;
    // Resized only to grow: overwriting 10 bytes at the start of a 100-byte file must keep the
    // other 90. Resize takes the lock again, which a critical section allows its own thread.
    if (end > block_->Size())
        block_->Resize(end);
    if (size)
        std::memcpy(block_->Data() + position_, buffer, size);
    position_ = end;
    return size;
}

int64_t MemoryStreamInstance::GetSize() {
    if (!block_)
        return 0;
    MemoryBlock::Guard guard(*block_);
    return block_->Size();
}

} // namespace Nollen
