// Growth steps of the memory block and its refusal of sizes it cannot hold.
#include "base/Exceptions.h"
#include "memory/MemoryBlock.h"

#include <gtest/gtest.h>

namespace {

// Each new capacity is the new size plus a step chosen by the capacity before it. Capacity 4106 is
// below 64 KiB, so 70000 gets 4096 more and becomes 74096; that is above 64 KiB, so 80000 gets
// 16384 more and becomes 96384.
TEST(MemoryBlock, GrowsByTheStepOfItsOldCapacity) {
    MemoryBlock block;
    EXPECT_EQ(block.Data(), nullptr);
    block.Resize(10);
    EXPECT_EQ(block.Size(), 10u);
    EXPECT_EQ(block.Capacity(), 4106u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(block.Data()[i], 0) << "the first storage is zero-filled";
    block.Resize(70000);
    EXPECT_EQ(block.Capacity(), 74096u);
    block.Resize(80000);
    EXPECT_EQ(block.Capacity(), 96384u);
    block.Resize(90000);
    EXPECT_EQ(block.Size(), 90000u);
    EXPECT_EQ(block.Capacity(), 96384u) << "within the capacity only the size changes";
    // The old capacity of 96384 still sets the step, giving 16484, where a new block of 100 bytes
    // would have 4196.
    block.Resize(100);
    EXPECT_EQ(block.Capacity(), 100u + 16384u) << "a shrink reallocates by the old step";
}

TEST(MemoryBlock, KeepsItsBytesAcrossGrowth) {
    MemoryBlock block;
    block.Resize(3);
    block.Data()[0] = 1, block.Data()[1] = 2, block.Data()[2] = 3;
    // Far past the first capacity of 4099, so the bytes have to move into new storage.
    block.Resize(2000000);
    EXPECT_EQ(block.Data()[0], 1);
    EXPECT_EQ(block.Data()[2], 3);
}

struct GrowthCase {
    uint32_t first;    // the first size: capacity first + 4096
    uint32_t grown;    // a size past that capacity
    uint32_t capacity; // grown + the step of the first capacity
};

class MemoryBlockGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(MemoryBlockGrowth, TakesTheStepOfTheCapacityOnEachSideOfABorder) {
    MemoryBlock block;
    block.Resize(GetParam().first);
    // Checks the premise of each case: the first capacity has to land exactly where the case
    // expects it, or the border would not be tested.
    ASSERT_EQ(block.Capacity(), GetParam().first + 4096);
    // The border is in the capacity, not in the size. A first size of 61439 gives 65535, one below
    // 64 KiB, and 70000 then gets 4096 more; 61440 gives exactly 65536, and the same 70000 gets
    // 16384.
    block.Resize(GetParam().grown);
    EXPECT_EQ(block.Size(), GetParam().grown);
    EXPECT_EQ(block.Capacity(), GetParam().capacity);
}

// Steps of 4, 16, 256 and 512 KiB below 64 KiB, 512 KiB, 1 MiB and from 1 MiB on.
INSTANTIATE_TEST_SUITE_P(Borders, MemoryBlockGrowth,
                         ::testing::Values(GrowthCase{61439, 70000, 70000 + 4096},
                                           GrowthCase{61440, 70000, 70000 + 16384},
                                           GrowthCase{520191, 600000, 600000 + 16384},
                                           GrowthCase{520192, 600000, 600000 + 262144},
                                           GrowthCase{1044479, 1100000, 1100000 + 262144},
                                           GrowthCase{1044480, 1100000, 1100000 + 524288},
                                           GrowthCase{20000000, 30000000, 30000000 + 524288}));

class MemoryBlockRefusal : public ::testing::TestWithParam<uint32_t> {};

// The sizes fail in two ways. 0xFFFFF000 plus the step of 4096 wraps to 0 in 32 bits, while
// 0xFFFFEFFF plus 4096 is 0xFFFFFFFF, which does not wrap but cannot be allocated. Both must end
// in the same exception.
TEST_P(MemoryBlockRefusal, ThrowsInsufficientMemoryAndChangesNothing) {
    MemoryBlock block;
    block.Resize(5);
    block.Data()[4] = 9;
    // Kept to show that a refused Resize leaves the old buffer in place: it may not be freed or
    // replaced before the new size is known to be available.
    uint8_t* data = block.Data();
    try {
        block.Resize(GetParam());
        FAIL() << "a size that cannot be had was granted";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "cause: insufficient memory");
    }
    EXPECT_EQ(block.Size(), 5u);
    EXPECT_EQ(block.Capacity(), 4101u);
    EXPECT_EQ(block.Data(), data);
    EXPECT_EQ(block.Data()[4], 9);
}

// Sizes whose step would wrap the capacity, and sizes no 32-bit process can allocate.
INSTANTIATE_TEST_SUITE_P(Sizes, MemoryBlockRefusal,
                         ::testing::Values(0xFFFFFFFFu, 0xFFFFF000u, 0xFFFFEFFFu, 0xF0000000u));

} // namespace
