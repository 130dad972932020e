// Every descrambling kernel the processor has, forced in turn, against the test writer's own
// table: any start in the table, any length, any alignment, and through an entry stream.
#include "ArchiveBytes.h"
#include "mur/Descramble.h"

#include <gtest/gtest.h>

namespace {

// The forced kernel is process-wide state, so a test case selects its own in SetUp and TearDown
// goes back to Automatic. GoogleTest runs TearDown after a skip too, so a kernel the processor
// lacks leaves no forced choice for the tests that follow.
class Kernel : public ::testing::TestWithParam<VectorKernel> {
protected:
    void SetUp() override {
        if (!mur::SelectDescrambleKernel(GetParam()))
            GTEST_SKIP() << "the processor lacks this kernel";
        ASSERT_EQ(mur::SelectedDescrambleKernel(), GetParam());
    }
    void TearDown() override { mur::SelectDescrambleKernel(VectorKernel::Automatic); }
};

// The starts 1022 to 1024 straddle the end of the 1024-byte table, and the lengths lie around 16
// and 32 bytes, the vector widths of SSE2 and AVX2, so leftover tails are covered as well.
TEST_P(Kernel, UndoesTheTableAtEveryStartLengthAndAlignment) {
    const std::vector<uint8_t> plain = murtest::Pattern(4096 + 64, 21);
    for (uint32_t position : {0u, 1u, 15u, 1022u, 1023u, 1024u, 5000u, 0xA00000u})
        for (uint32_t count : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 1024u, 1025u, 4096u})
            for (uint32_t misalign : {0u, 1u, 7u}) {
                std::vector<uint8_t> bytes(plain.begin(), plain.begin() + misalign + count);
                murtest::Scramble(bytes.data() + misalign, count, position);
                // Three extra bytes in front give source and destination different alignments.
                std::vector<uint8_t> copied(bytes.size() + 3, 0xEE);
                mur::Descramble(copied.data() + 3 + misalign, bytes.data() + misalign, count,
                                position);
                EXPECT_TRUE(std::equal(copied.begin() + 3 + misalign, copied.end(),
                                       plain.begin() + misalign))
                    << "copied " << position << " " << count << " " << misalign;
                // The in-place call overwrites the scrambled bytes, so it has to follow the
                // copying one. Comparing from the very start also shows that the bytes before the
                // range stay untouched.
                mur::Descramble(bytes.data() + misalign, bytes.data() + misalign, count, position);
                ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), plain.begin()))
                    << position << " " << count << " " << misalign;
            }
}

TEST_P(Kernel, ReadsAVersionTwoEntryAcrossWindows) {
    // 3333 bytes more than one 10 MiB window, so the rest is descrambled from a second load.
    const std::vector<uint8_t> data = murtest::Pattern(10 * 1024 * 1024 + 3333, 5);
    const std::vector<uint8_t> bytes = murtest::WriteArchive(2, {{L"e", data}});
    auto archive = ReadArchive(bytes);
    EXPECT_TRUE(ReadEntry(bytes, archive->Root()->entries->front(), true) == data);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Kernel,
                         ::testing::Values(VectorKernel::Scalar, VectorKernel::Sse2,
                                           VectorKernel::Avx2));

TEST(Kernel, AutomaticTakesTheWidestThereIs) {
    ASSERT_TRUE(mur::SelectDescrambleKernel(VectorKernel::Automatic));
    // AVX2 is asked for first because processors with it also report SSE2.
    const VectorKernel widest = __builtin_cpu_supports("avx2")   ? VectorKernel::Avx2
                                : __builtin_cpu_supports("sse2") ? VectorKernel::Sse2
                                                                 : VectorKernel::Scalar;
    EXPECT_EQ(mur::SelectedDescrambleKernel(), widest);
}

} // namespace
