// Number decoding of the index and the version 2 table.
#include "MurWriter.h"
#include "mur/ScrambleTable.h"
#include "mur/Varint.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    std::vector<uint8_t> bytes;
    uint32_t value;
};

class Decode : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Decode, ReadsTheExamples) {
    // A start value that none of the examples expects, so a decoder that never stores its result
    // fails.
    uint32_t value = 12345;
    const auto& bytes = GetParam().bytes;
    // The return value is the count of bytes used, which here must be all of them.
    EXPECT_EQ(DecodeVarint(bytes.data(), static_cast<uint32_t>(bytes.size()), value), bytes.size());
    EXPECT_EQ(value, GetParam().value);
}

// The highest group comes first: 0x04 0x59 holds 2 and 44, and 2 * 128 + 44 = 300. Five groups
// make 35 bits, of which 31 stay: in the case that starts with 0x10, the first group is 8, and 8 *
// 2^28 = 2^31 drops out, leaving 1.
INSTANTIATE_TEST_SUITE_P(Examples, Decode,
                         ::testing::Values(NumberCase{{0x01}, 0}, NumberCase{{0xFF}, 127},
                                           NumberCase{{0x02, 0x01}, 128},
                                           NumberCase{{0x04, 0x59}, 300},
                                           NumberCase{{0x02, 0x00, 0x01}, 16384},
                                           NumberCase{{0x0E, 0xFE, 0xFE, 0xFE, 0xFF}, 2147483647},
                                           // Five bytes keep only the low 31 bits.
                                           NumberCase{{0xFE, 0xFE, 0xFE, 0xFE, 0xFF}, 0x7FFFFFFF},
                                           NumberCase{{0x10, 0x00, 0x00, 0x00, 0x03}, 1},
                                           // A leading empty group changes nothing.
                                           NumberCase{{0x00, 0x00, 0x04, 0x59}, 300}));

TEST(Decode, ReportsNoBytesAndNoLastByte) {
    // Neither byte has its low bit set, so the number never ends. Both failures must leave the
    // caller's value alone.
    const uint8_t open[] = {0x02, 0x04};
    uint32_t value = 7;
    EXPECT_EQ(DecodeVarint(open, 0, value), 0u);
    EXPECT_EQ(DecodeVarint(open, 2, value), NoLastByte);
    EXPECT_EQ(value, 7u);
}

TEST(Decode, ASequenceDropsItsUnterminatedTail) {
    const uint8_t bytes[] = {0x01, 0x04, 0x59, 0xFF, 0x02, 0x04};
    std::vector<uint32_t> values;
    // The result counts bytes, not numbers: 1 + 2 + 1 = 4 bytes for three values. The two open
    // bytes at the end are left out.
    EXPECT_EQ(DecodeVarints(bytes, sizeof bytes, values), 4u);
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 300, 127}));
    values.clear();
    EXPECT_EQ(DecodeVarints(bytes, 0, values), 0u);
    EXPECT_TRUE(values.empty());
}

TEST(Decode, ReadsBackWhatTheWriterEncodes) {
    // The values sit on both sides of the steps from one to two bytes and from two to three, and
    // end with the largest 31-bit number.
    for (uint32_t value : {0u, 1u, 63u, 64u, 127u, 128u, 16383u, 16384u, 0x7FFFFFFFu}) {
        for (bool nonMinimal : {false, true}) {
            const std::vector<uint8_t> bytes = murtest::EncodeNumber(value, nonMinimal);
            uint32_t decoded = 0;
            EXPECT_EQ(DecodeVarint(bytes.data(), static_cast<uint32_t>(bytes.size()), decoded),
                      bytes.size());
            EXPECT_EQ(decoded, value);
        }
    }
}

TEST(ScrambleTable, IsFixedAndUsesEveryByteValueAlike) {
    const auto table = ScrambleTable();
    const auto written = murtest::ScrambleTable();
    EXPECT_TRUE(std::equal(table.begin(), table.end(), written.begin()))
        << "archives are written with the table the engine reads them with";
    int counts[256] = {};
    for (uint8_t byte : table)
        ++counts[byte];
    // 256 values four times each make up the 1024 bytes of the table.
    for (int count : counts)
        EXPECT_EQ(count, 4);
    EXPECT_EQ(table, ScrambleTable());
}

} // namespace
