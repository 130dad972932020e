// Reused storage of memory blocks: large buffers come back to the next block of about their
// size, zero-filled blocks never take one, and what the pool keeps stays within its bounds.
#include "memory/BlockPool.h"
#include "memory/MemoryBlock.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t MiB = 1024 * 1024;

// The pool is shared by the whole process. Emptying it before each test makes the counts below
// start at zero, and emptying it afterwards leaves no kept buffer to other tests.
class Pool : public ::testing::Test {
protected:
    void SetUp() override { BlockPool::Empty(); }
    void TearDown() override { BlockPool::Empty(); }
};

TEST_F(Pool, AReusedBlockTakesTheBufferTheLastOneGaveUp) {
    uint8_t* first = nullptr;
    {
        MemoryBlock block(MemoryBlock::Storage::Reused);
        block.Resize(3 * MiB);
        first = block.Data();
        first[3 * MiB - 1] = 0x5A;
    }
    // The block's destructor gave the buffer up at the end of the scope.
    EXPECT_EQ(BlockPool::KeptBuffers(), 1u);
    MemoryBlock again(MemoryBlock::Storage::Reused);
    // The kept buffer has 3 MiB + 4096 bytes, less than twice the 2 MiB asked for, so it is close
    // enough to be taken.
    again.Resize(2 * MiB);
    EXPECT_EQ(again.Data(), first);
    EXPECT_EQ(again.Size(), 2 * MiB);
    EXPECT_EQ(again.Capacity(), 3 * MiB + 4096) << "the capacity is the buffer's own";
    EXPECT_EQ(BlockPool::KeptBuffers(), 0u);
    // It grows and shrinks as any block does.
    again.Resize(5 * MiB);
    EXPECT_EQ(again.Size(), 5 * MiB);
}

TEST_F(Pool, ZeroFilledAndSmallBlocksNeitherTakeNorGive) {
    {
        MemoryBlock reused(MemoryBlock::Storage::Reused);
        reused.Resize(2 * MiB);
        // The fill marks the buffer: had the zero-filled block below taken it from the pool, its
        // check would find 0xFF.
        std::memset(reused.Data(), 0xFF, 2 * MiB);
    }
    {
        MemoryBlock zeroed;
        zeroed.Resize(2 * MiB);
        // Looks at one byte in every 4096 rather than at all 2 MiB.
        for (uint32_t i = 0; i < 2 * MiB; i += 4096)
            ASSERT_EQ(zeroed.Data()[i], 0);
        MemoryBlock small(MemoryBlock::Storage::Reused);
        small.Resize(1000);
        EXPECT_EQ(small.Data()[999], 0);
    }
    EXPECT_EQ(BlockPool::KeptBuffers(), 1u) << "only the reused large block gave its buffer";
}

TEST_F(Pool, ABufferMoreThanTwiceTheNeedStaysInThePool) {
    {
        MemoryBlock big(MemoryBlock::Storage::Reused);
        big.Resize(10 * MiB);
    }
    MemoryBlock small(MemoryBlock::Storage::Reused);
    small.Resize(2 * MiB);
    // The kept 10 MiB buffer is more than twice the need, so this block gets fresh storage with
    // the usual 4096 bytes on top.
    EXPECT_EQ(small.Capacity(), 2 * MiB + 4096);
    EXPECT_EQ(BlockPool::KeptBuffers(), 1u);
}

TEST_F(Pool, KeepsAtMostItsBuffersAndBytesTheOldestGoingFirst) {
    // Sizes differ by one byte so that a buffer can be told by its size. The first MostBuffers of
    // them are pushed out, which leaves MiB + MostBuffers as the smallest and so the closest fit
    // for a request of MiB.
    for (uint32_t i = 0; i < 2 * BlockPool::MostBuffers; ++i)
        BlockPool::Give(std::malloc(MiB + i), MiB + i);
    EXPECT_EQ(BlockPool::KeptBuffers(), BlockPool::MostBuffers);
    // The first four went; of the rest the closest fit comes back.
    uint32_t got = 0;
    void* taken = BlockPool::Take(MiB, got);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(got, MiB + BlockPool::MostBuffers);
    // A taken buffer belongs to the caller, who has to free it.
    std::free(taken);
    BlockPool::Empty();
    // Here the byte bound decides: two buffers make 20 MiB and stay, while a third would go past
    // MostBytes.
    for (int i = 0; i < 3; ++i)
        BlockPool::Give(std::malloc(10 * MiB), 10 * MiB);
    EXPECT_LE(BlockPool::KeptBytes(), BlockPool::MostBytes);
    EXPECT_EQ(BlockPool::KeptBuffers(), 2u);
    // Each size is one byte outside what the pool accepts. Give owns the buffer even when it does
    // not keep it, so the test frees neither, and the two kept before must not be pushed out.
    BlockPool::Give(std::malloc(BlockPool::MostBytes + 1), BlockPool::MostBytes + 1);
    BlockPool::Give(std::malloc(MiB - 1), MiB - 1);
    EXPECT_EQ(BlockPool::KeptBuffers(), 2u) << "too large and too small buffers are freed";
    BlockPool::Empty();
    EXPECT_EQ(BlockPool::KeptBytes(), 0u);
}

} // namespace
