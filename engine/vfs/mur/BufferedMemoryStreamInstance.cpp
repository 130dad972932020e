#include "mur/BufferedMemoryStreamInstance.h"

#include "BrackwenError.h"
#include "base/Exceptions.h"
#include "mur/ScrambleTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mur {

namespace {
// The table twice over: the 1024 key bytes for entry position p start at (p + 1) % 1024.
const std::array<uint8_t, 2 * ScrambleTableSize>& DoubledTable() {
    static const std::array<uint8_t, 2 * ScrambleTableSize> doubled = [] {
        const auto table = ScrambleTable();
        std::array<uint8_t, 2 * ScrambleTableSize> bytes;
        for (uint32_t i = 0; i < bytes.size(); ++i)
            bytes[i] = table[i % ScrambleTableSize];
        return bytes;
    }();
    return doubled;
}

template <typename Loop>
void CombineWith(uint8_t* target, const uint8_t* source, uint32_t count, uint32_t entryPosition,
                 Loop loop) {
    const uint8_t* key = DoubledTable().data() + (entryPosition + 1) % ScrambleTableSize;
    for (uint32_t done = 0; done < count; done += ScrambleTableSize)
        loop(target + done, source + done, key, std::min(count - done, ScrambleTableSize));
}

void CombineRun(uint8_t* target, const uint8_t* source, const uint8_t* key, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        target[i] = source[i] ^ key[i];
}

__attribute__((target("sse2"))) void CombineRunSse2(uint8_t* target, const uint8_t* source,
                                                    const uint8_t* key, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        target[i] = source[i] ^ key[i];
}

__attribute__((target("avx2"))) void CombineRunAvx2(uint8_t* target, const uint8_t* source,
                                                    const uint8_t* key, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        target[i] = source[i] ^ key[i];
}

// target = source combined with the table from entryPosition on; target may be source.
void Descramble(uint8_t* target, const uint8_t* source, uint32_t count, uint32_t entryPosition) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool sse2 = __builtin_cpu_supports("sse2");
    if (avx2)
        CombineWith(target, source, count, entryPosition, CombineRunAvx2);
    else if (sse2)
        CombineWith(target, source, count, entryPosition, CombineRunSse2);
    else
        CombineWith(target, source, count, entryPosition, CombineRun);
}
} // namespace

BufferedMemoryStreamInstance::~BufferedMemoryStreamInstance() = default;

void BufferedMemoryStreamInstance::AttachWindow(const SharedBlock& block) {
    window_ = block;
    block_ = Loki::GetImpl(window_);
    windowStart_ = NoWindow;
    windowLength_ = 0;
}

void BufferedMemoryStreamInstance::SetEntry(const SharedStream& archive, uint32_t offset,
                                            uint32_t size, bool scrambled) {
    archive_ = archive;
    entryOffset_ = offset;
    entrySize_ = size;
    scrambled_ = scrambled;
    const uint32_t windowSize = std::min(size, WindowSize);
    if (block_ && block_->Size() != windowSize)
        block_->Resize(windowSize);
    windowStart_ = NoWindow;
    windowLength_ = 0;
}

bool BufferedMemoryStreamInstance::FillWindow(uint32_t& offsetInWindow) {
    offsetInWindow = position_ % WindowSize;
    const uint32_t start = position_ - offsetInWindow;
    if (start == windowStart_ && offsetInWindow < windowLength_)
        return true;
    // A window the archive delivered short is loaded again.
    windowStart_ = NoWindow;
    windowLength_ = 0;
    if (!archive_ || !block_)
        return false;
    const uint32_t count = std::min(entrySize_ - start, WindowSize);
    uint32_t got = 0;
    if (archive_->Seek(static_cast<int64_t>(entryOffset_) + start, 0)) {
        while (got < count) {
            const uint32_t n = archive_->Read(block_->Data() + got, count - got);
            if (n == 0)
                break;
            got += n;
        }
    }
    if (got < count)
        ThrowErrorMessage(L"mur::BufferedMemoryStreamInstance",
                          L"the archive delivered %u of %u bytes at %u", got, count,
                          entryOffset_ + start);
    if (scrambled_)
        Descramble(block_->Data(), block_->Data(), got, start);
    windowStart_ = start;
    windowLength_ = got;
    return offsetInWindow < windowLength_;
}

bool BufferedMemoryStreamInstance::Seek(int64_t offset, int32_t origin) {
    if (!block_)
        ThrowInaccessibleResource("the resource is not accessible");
    int64_t target = 0;
    if (origin == SeekBegin)
        target = offset;
    else if (origin == SeekCurrent)
        target = static_cast<int64_t>(position_) + offset;
    else if (origin == SeekEnd)
        target = static_cast<int64_t>(entrySize_) + offset;
    if (target < 0 || target > entrySize_)
        return false;
    position_ = static_cast<uint32_t>(target);
    uint32_t offsetInWindow;
    FillWindow(offsetInWindow);
    return true;
}

uint32_t BufferedMemoryStreamInstance::Read(void* buffer, uint32_t size) {
    if (!block_ || !(access_ & AccessRead))
        return 0;
    if (position_ >= entrySize_)
        return 0;
    const uint32_t wanted = std::min(size, entrySize_ - position_);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < wanted) {
        uint32_t offsetInWindow;
        if (!FillWindow(offsetInWindow))
            break;
        const uint32_t n = std::min(wanted - done, windowLength_ - offsetInWindow);
        std::memcpy(out + done, block_->Data() + offsetInWindow, n);
        done += n;
        position_ += n;
    }
    return done;
}

uint32_t BufferedMemoryStreamInstance::Write(const void*, uint32_t) {
    return 0;
}

int64_t BufferedMemoryStreamInstance::GetSize() {
    return block_ ? entrySize_ : 0;
}

} // namespace mur
