/*
 * Resizes a locked byte buffer that keeps spare room behind its content; a block of the reused
 * kind looks for its first large storage in BlockPool and gives its buffer back there at the end.
 */
#include "memory/MemoryBlock.h"

#include "base/Exceptions.h"
#include "memory/BlockPool.h"

#include <cstdlib>

namespace {
uint32_t GrowthStep(uint32_t capacity) {
    if (capacity < 65536)
        return 4096;
    if (capacity < 524288)
        return 16384;
    if (capacity < 1048576)
        return 262144;
    return 524288;
}
} // namespace

MemoryBlock::MemoryBlock(Storage storage) : storage_(storage) {
    InitializeCriticalSection(&lock_);
}

MemoryBlock::~MemoryBlock() {
    if (storage_ == Storage::Reused)
        BlockPool::Give(data_, capacity_);
    else
        std::free(data_);
    DeleteCriticalSection(&lock_);
}

void MemoryBlock::Resize(uint32_t newSize) {
    Guard guard(*this);
    // A smaller size reallocates as well, so pointers from Data() do not survive it. Resizing an
    // empty block to 100 gives capacity 4196, and growth up to that leaves the storage in place.
    if (newSize < size_ || newSize > capacity_) {
        const uint32_t step = GrowthStep(capacity_);
        if (newSize > UINT32_MAX - step)
            ThrowIOException("insufficient memory");
        uint32_t capacity = newSize + step;
        void* data = nullptr;
        uint32_t kept = 0;
        if (!data_ && storage_ == Storage::Reused && capacity >= BlockPool::Smallest)
            data = BlockPool::Take(capacity, kept);
        if (data)
            capacity = kept;
        // A failed realloc leaves data_ valid, and the members change only after the check below,
        // so a throw keeps the old content.
        if (!data)
            data = data_ ? std::realloc(data_, capacity) : std::calloc(capacity, 1);
        if (!data)
            ThrowIOException("insufficient memory");
        data_ = static_cast<uint8_t*>(data);
        capacity_ = capacity;
    }
    size_ = newSize;
}
