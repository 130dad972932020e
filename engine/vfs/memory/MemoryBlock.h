#pragma once

#include <cstdint>
#include <windows.h>

// A growable byte buffer: the content of an in-memory file, the window of an archive stream.
// Its lock serialises resizing with every copy in or out of it, since several streams may
// share one block.
class MemoryBlock {
public:
    // Zeroed: the first storage is zero-filled. Reused: storage of a megabyte and more may come
    // from buffers other reused blocks gave up (BlockPool) and holds their bytes; for a block
    // whose bytes are written before they are read, such as an archive window.
    enum class Storage { Zeroed, Reused };

    explicit MemoryBlock(Storage storage = Storage::Zeroed);
    ~MemoryBlock();
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    // Throws IOException "insufficient memory" and changes nothing when the storage cannot
    // be had, also when newSize plus the growth step would pass 4 GiB.
    void Resize(uint32_t newSize);

    uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }
    uint32_t Capacity() const { return capacity_; }

    void Lock() { EnterCriticalSection(&lock_); }
    void Unlock() { LeaveCriticalSection(&lock_); }

    class Guard {
    public:
        explicit Guard(MemoryBlock& block) : block_(block) { block_.Lock(); }
        ~Guard() { block_.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        MemoryBlock& block_;
    };

private:
    CRITICAL_SECTION lock_;
    const Storage storage_;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};
