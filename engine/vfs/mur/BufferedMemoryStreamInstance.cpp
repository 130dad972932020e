/*
 * Serves reads of one archive entry from a block that holds one aligned piece of the entry at a
 * time. AttachWindow has to come before SetEntry, because SetEntry sizes the block that is already
 * attached. Seek and Read both go through FillWindow, which loads the piece around position_
 * unless the block already has it. The block keeps the bytes as the archive stores them, and Read
 * works out the plain bytes on the way to the caller.
 */
#include "mur/BufferedMemoryStreamInstance.h"

#include "BrackwenError.h"
#include "base/Exceptions.h"
#include "mur/Descramble.h"

#include <algorithm>
#include <cstring>

namespace mur {

BufferedMemoryStreamInstance::~BufferedMemoryStreamInstance() = default;

void BufferedMemoryStreamInstance::AttachWindow(const SharedBlock& block) {
    window_ = block;
    // block_ is the bare pointer behind window_, so window_ has to stay alive for as long as
    // block_ is used.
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
    // A small entry takes no more memory than it needs: 4000 bytes get a block of 4000.
    const uint32_t windowSize = std::min(size, WindowSize);
    if (block_ && block_->Size() != windowSize)
        block_->Resize(windowSize);
    windowStart_ = NoWindow;
    windowLength_ = 0;
}

bool BufferedMemoryStreamInstance::FillWindow(uint32_t& offsetInWindow) {
    offsetInWindow = position_ % WindowSize;
    const uint32_t start = position_ - offsetInWindow;
    // The last piece may be short. In an entry of 25 MiB, position 23 MiB gives start 20 MiB and
    // count 5 MiB.
    const uint32_t count = std::min(entrySize_ - start, WindowSize);
    // The end of an entry whose size is a whole number of windows lies in no piece.
    if (count == 0)
        return false;
    // A loaded window is kept, unless the archive delivered it short and the position lies in
    // the part that is missing: only then is it loaded again.
    if (start == windowStart_ && (windowLength_ == count || offsetInWindow < windowLength_))
        return offsetInWindow < windowLength_;
    // The old piece is given up before the block is overwritten, so no early exit leaves
    // windowStart_ naming bytes that are gone.
    windowStart_ = NoWindow;
    windowLength_ = 0;
    if (!archive_ || !block_)
        return false;
    uint32_t got = 0;
    // The offset is widened first, so that adding start cannot wrap at 32 bits.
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
    // A target equal to the entry's size is allowed: it is the end position, where Read returns 0.
    if (target < 0 || target > entrySize_)
        return false;
    position_ = static_cast<uint32_t>(target);
    uint32_t offsetInWindow;
    // The result is dropped on purpose of the contract here: the move itself succeeded, and Read
    // calls FillWindow again for the same position.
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
        // A read across a window border is split. At position 10485750 with 20 bytes wanted, the
        // first round copies 10 bytes and the second takes 10 from the next window.
        const uint32_t n = std::min(wanted - done, windowLength_ - offsetInWindow);
        // Version 2's window holds the bytes as stored: the table comes off as they are handed
        // out, in the same pass as the copy.
        if (scrambled_)
            Descramble(out + done, block_->Data() + offsetInWindow, n, position_);
        else
            std::memcpy(out + done, block_->Data() + offsetInWindow, n);
        done += n;
        // position_ selects both the next window and the key byte for Descramble, so it has to
        // advance with each piece and not after the loop.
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
