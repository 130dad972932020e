// The memory stream's transfers and positions, also with a block shared between threads.
#include "base/Exceptions.h"
#include "memory/MemoryStreamInstance.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Nollen::MemoryStreamInstance;

// Members are destroyed in reverse order, so the stream goes before the block whose address it was
// given in SetUp.
class MemoryStream : public ::testing::Test {
protected:
    void SetUp() override {
        block_.Resize(10);
        std::memcpy(block_.Data(), "0123456789", 10);
        stream_.SetBlock(&block_);
        stream_.SetAccess(AccessRead | AccessWrite);
    }
    MemoryBlock block_;
    MemoryStreamInstance stream_;
};

TEST_F(MemoryStream, SeeksWithinTheSizeOnly) {
    // The end itself is a valid position: offset 10 in a ten-byte block is accepted, while 11 is
    // refused just below.
    EXPECT_TRUE(stream_.Seek(0, SeekEnd));
    EXPECT_EQ(stream_.Tell(), 10);
    EXPECT_FALSE(stream_.Seek(1, SeekEnd));
    EXPECT_FALSE(stream_.Seek(-1, SeekBegin));
    EXPECT_FALSE(stream_.Seek(0, 3));
    // The three refused seeks, past the end, before the start and with an unknown origin, have
    // left the position where it was.
    EXPECT_EQ(stream_.Tell(), 10);
    EXPECT_TRUE(stream_.Seek(-4, SeekCurrent));
    EXPECT_EQ(stream_.Tell(), 6);
    // Cut to 32 bits this offset would be 0, a valid position, so the refusal shows that the full
    // 64-bit value is checked.
    EXPECT_FALSE(stream_.Seek(int64_t(1) << 32, SeekBegin));
}

TEST_F(MemoryStream, ReadsWhatIsLeftAndWritesAppend) {
    char buffer[16] = {};
    stream_.Seek(7, SeekBegin);
    // Ten bytes less the seven skipped leave three, and a short read reports that count instead of
    // failing.
    EXPECT_EQ(stream_.Read(buffer, 16), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(stream_.Read(buffer, 16), 0u);
    // The reads left the position at 10, so these two bytes go past the old end and the size
    // becomes 12.
    EXPECT_EQ(stream_.Write("ab", 2), 2u);
    EXPECT_EQ(stream_.GetSize(), 12);
    stream_.Seek(1, SeekBegin);
    EXPECT_EQ(stream_.Write("X", 1), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block_.Data()), 12), "0X23456789ab");
    EXPECT_EQ(stream_.GetSize(), 12) << "nothing shortens a file";
}

TEST_F(MemoryStream, AccessDecidesEachTransfer) {
    char byte;
    stream_.SetAccess(AccessRead);
    // A transfer without its access bit answers 0 and raises nothing, so callers must look at the
    // count.
    EXPECT_EQ(stream_.Write("x", 1), 0u);
    EXPECT_EQ(block_.Data()[0], '0');
    stream_.SetAccess(AccessWrite);
    EXPECT_EQ(stream_.Read(&byte, 1), 0u);
}

TEST(MemoryStreamWithoutBlock, AnswersNothingAndRefusesToSeek) {
    MemoryStreamInstance stream;
    stream.SetAccess(AccessRead | AccessWrite);
    char byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.Write(&byte, 1), 0u);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    try {
        // Unlike the transfers above, which answer 0, a seek without a block raises.
        stream.Seek(0, SeekBegin);
        FAIL();
    } catch (const InaccessibleResourceException& e) {
        EXPECT_STREQ(e.what(), "cause: the resource is not accessible");
    }
}

TEST_F(MemoryStream, AWriteWhoseEndWouldWrapIsRefusedWithoutChange) {
    stream_.Seek(0, SeekEnd);
    static const char byte = 1;
    // In 32 bits 10 + 0xFFFFFFFF wraps to 9, which would look like a write inside the block. The
    // refusal has to come before any copying, since a single byte stands behind the pointer.
    EXPECT_THROW(stream_.Write(&byte, 0xFFFFFFFFu), IOException);
    EXPECT_EQ(stream_.Tell(), 10);
    EXPECT_EQ(block_.Size(), 10u);
}

TEST(MemoryStreamShared, ReadsStayWholeWhileAnotherStreamGrowsTheBlock) {
    // One handle appends while another reads the block: each read sees whole bytes, never
    // storage that a resize has just freed.
    MemoryBlock block;
    MemoryStreamInstance writer, reader;
    writer.SetBlock(&block);
    writer.SetAccess(AccessWrite);
    reader.SetBlock(&block);
    reader.SetAccess(AccessRead);
    std::atomic<bool> done{false};
    std::thread appending([&] {
        std::vector<char> chunk(1000, 'z');
        for (int i = 0; i < 2000; ++i)
            writer.Write(chunk.data(), static_cast<uint32_t>(chunk.size()));
        done = true;
    });
    std::vector<char> buffer(4096);
    uint64_t seen = 0;
    bool clean = true;
    // The flag is set after the last append, so once it reads true the size is final. The loop
    // then ends when the reader has caught up; a read of 0 before that just means trying again.
    while (!done || reader.Tell() < reader.GetSize()) {
        const uint32_t n = reader.Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
        for (uint32_t i = 0; i < n; ++i)
            clean = clean && buffer[i] == 'z';
        seen += n;
    }
    appending.join();
    EXPECT_TRUE(clean);
    EXPECT_EQ(seen, 2000000u);
}

} // namespace
