// The entry stream: its 10 MiB window, positions, version 2 bytes, and an archive that delivers
// less than the index promised.
#include "ArchiveBytes.h"
#include "BrackwenError.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t MiB = 1024 * 1024;

// Records where each window load starts; delivers nothing past `limit`.
class CountingStream : public ByteStream {
public:
    // The list of loads is kept by reference, so the test can read it while the entry stream holds
    // this one. It must outlive the stream.
    CountingStream(const std::vector<uint8_t>& bytes, std::vector<int64_t>& loads,
                   uint32_t limit = 0xFFFFFFFF)
        : ByteStream(bytes), loads_(loads), limit_(limit) {}
    bool Seek(int64_t offset, int32_t origin) override {
        // Recorded before the seek is tried, and exactly as passed: the number is an archive
        // position only when the origin is the beginning.
        loads_.push_back(offset);
        return ByteStream::Seek(offset, origin);
    }
    uint32_t Read(void* buffer, uint32_t size) override {
        const uint32_t position = static_cast<uint32_t>(Tell());
        // The limit is a position in the archive, not in the entry. This check also keeps the
        // subtraction below from wrapping. With limit 100 and position 90, a read of 20 is cut to
        // 10.
        if (position >= limit_)
            return 0;
        return ByteStream::Read(buffer, std::min(size, limit_ - position));
    }

private:
    std::vector<int64_t>& loads_;
    uint32_t limit_;
};

// Runs on versions 1 and 2 with an entry of 25 MiB, which takes windows of 10, 10 and 5 MiB. The
// stream under test sits on a CountingStream, so the tests can tell a fresh load from bytes
// already held.
class BigEntry : public ::testing::TestWithParam<uint16_t> {
protected:
    static void SetUpTestSuite() {
        // Built once for the suite and shared by both versions; tests only read it.
        data_ = new std::vector<uint8_t>(murtest::Pattern(25 * MiB, 7));
    }
    static void TearDownTestSuite() { delete data_; }
    void SetUp() override {
        bytes_ = murtest::WriteArchive(GetParam(), {{L"big", *data_}});
        archive_ = ReadArchive(bytes_);
        ASSERT_EQ(archive_->Root()->entries->size(), 1u);
        // Points into the archive's own list, so archive_ has to stay alive as long as this is
        // used.
        entry_ = &archive_->Root()->entries->front();
        stream_ = EntryStream(SharedStream(new CountingStream(bytes_, loads_)), entry_->offset,
                              entry_->size, GetParam() == 2);
    }
    static std::vector<uint8_t>* data_;
    std::vector<uint8_t> bytes_;
    std::unique_ptr<mur::MURFileSystem> archive_;
    const mur::IndexEntry* entry_ = nullptr;
    // Declared before stream_ and therefore destroyed after it, since the counting stream refers
    // to this list.
    std::vector<int64_t> loads_;
    std::unique_ptr<mur::BufferedMemoryStreamInstance> stream_;
};
std::vector<uint8_t>* BigEntry::data_ = nullptr;

TEST_P(BigEntry, OneReadLoadsThreeWindows) {
    std::vector<uint8_t> read(25 * MiB);
    EXPECT_EQ(stream_->Read(read.data(), 25 * MiB), 25 * MiB);
    // Windows start at multiples of 10 MiB counted from the entry's start, while the seeks
    // recorded here are archive positions, hence the added offset.
    EXPECT_EQ(loads_, (std::vector<int64_t>{entry_->offset, entry_->offset + 10 * MiB,
                                            entry_->offset + 20 * MiB}));
    EXPECT_TRUE(read == *data_);
    EXPECT_EQ(stream_->Tell(), 25 * MiB);
    // At the end a read gives 0 bytes.
    EXPECT_EQ(stream_->Read(read.data(), 1), 0u);
}

TEST_P(BigEntry, ASeekLoadsTheWindowItLandsIn) {
    ASSERT_TRUE(stream_->Seek(15 * MiB, SeekBegin));
    // 15 MiB lies in the window from 10 to 20 MiB. WindowStart counts from the start of the entry.
    EXPECT_EQ(stream_->WindowStart(), 10 * MiB);
    uint8_t byte = 0;
    EXPECT_EQ(stream_->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, (*data_)[15 * MiB]);
    // The seek has already loaded the window, and the read takes its byte from there.
    EXPECT_EQ(loads_.size(), 1u);
    // Across a window border: the rest of one window, then the start of the next.
    ASSERT_TRUE(stream_->Seek(20 * MiB - 3, SeekBegin));
    // Three bytes come from the window that ends at 20 MiB and three from the one that begins
    // there.
    uint8_t six[6];
    EXPECT_EQ(stream_->Read(six, 6), 6u);
    EXPECT_TRUE(std::equal(six, six + 6, data_->begin() + 20 * MiB - 3));
}

INSTANTIATE_TEST_SUITE_P(Versions, BigEntry, ::testing::Values(1, 2));

class SmallEntry : public ::testing::Test {
protected:
    // Can be called again within a test: entry_ is taken anew because the old archive is gone.
    // loads_ is not cleared, so a test that opens twice must do that itself before counting.
    void Open(uint16_t version, const std::vector<uint8_t>& data, uint32_t limit = 0xFFFFFFFF) {
        bytes_ = murtest::WriteArchive(version, {{L"e", data}});
        archive_ = ReadArchive(bytes_);
        entry_ = &archive_->Root()->entries->front();
        stream_ = EntryStream(SharedStream(new CountingStream(bytes_, loads_, limit)),
                              entry_->offset, entry_->size, version == 2);
    }
    std::vector<uint8_t> bytes_;
    std::unique_ptr<mur::MURFileSystem> archive_;
    const mur::IndexEntry* entry_ = nullptr;
    std::vector<int64_t> loads_;
    std::unique_ptr<mur::BufferedMemoryStreamInstance> stream_;
};

TEST_F(SmallEntry, PositionsStayWithinTheEntry) {
    const std::vector<uint8_t> data = murtest::Pattern(3000, 4);
    Open(1, data);
    EXPECT_EQ(stream_->GetSize(), 3000);
    // Position 3000 still falls within the first 10 MiB window, so seeking to the end loads the
    // whole entry.
    EXPECT_TRUE(stream_->Seek(0, SeekEnd));
    EXPECT_TRUE(stream_->Seek(0, SeekBegin));
    uint8_t first[4];
    EXPECT_EQ(stream_->Read(first, 4), 4u);
    EXPECT_TRUE(std::equal(first, first + 4, data.begin()));
    EXPECT_EQ(loads_.size(), 1u) << "the window loaded at the end already holds the entry";

    // The size itself is a valid position from which nothing can be read; one more is refused.
    EXPECT_TRUE(stream_->Seek(3000, SeekBegin));
    EXPECT_EQ(stream_->Read(first, 4), 0u);
    EXPECT_FALSE(stream_->Seek(3001, SeekBegin));
    EXPECT_EQ(stream_->Tell(), 3000) << "a refused seek leaves the position";
    // 3 is no known origin. The offset 100 is ignored and the position becomes 0.
    EXPECT_TRUE(stream_->Seek(100, 3));
    EXPECT_EQ(stream_->Tell(), 0) << "an unknown origin seeks to the start";
    EXPECT_TRUE(stream_->Seek(2990, SeekBegin));
    std::vector<uint8_t> rest(100);
    // Only 3000 - 2990 = 10 bytes are left, so the request for 100 is cut short.
    EXPECT_EQ(stream_->Read(rest.data(), 100), 10u);
    // Entries are read-only: a write reports 0 bytes.
    EXPECT_EQ(stream_->Write("x", 1), 0u);
}

TEST_F(SmallEntry, SeeksToTheEndLoadTheWindowOnce) {
    for (uint16_t version : {1, 2}) {
        // The count is checked per version, so the loads of the previous round must go.
        loads_.clear();
        const std::vector<uint8_t> data = murtest::Pattern(3000, version);
        Open(version, data);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(stream_->Seek(0, SeekEnd));
        // From 3000 back to 2990, inside the window already loaded.
        EXPECT_TRUE(stream_->Seek(-10, SeekCurrent));
        std::vector<uint8_t> last(10);
        EXPECT_EQ(stream_->Read(last.data(), 10), 10u);
        EXPECT_TRUE(std::equal(last.begin(), last.end(), data.end() - 10)) << version;
        EXPECT_TRUE(stream_->Seek(0, SeekEnd));
        EXPECT_EQ(loads_.size(), 1u) << version;
    }
}

TEST_F(SmallEntry, TheEndOfAWholeWindowLoadsNothing) {
    // With exactly 10 MiB the end is where a second window would start, and that window would be
    // empty. A 3000-byte entry differs: its end lies inside the first window, and seeking there
    // does load.
    Open(1, murtest::Pattern(10 * MiB, 3));
    EXPECT_TRUE(stream_->Seek(0, SeekEnd));
    EXPECT_TRUE(loads_.empty()) << "no byte of the entry lies at its end";
    uint8_t byte = 0;
    EXPECT_EQ(stream_->Read(&byte, 1), 0u);
    // The last byte belongs to the first window, which is loaded now. The later seeks to the end
    // and back to 0 must keep it, so the count stays at one.
    EXPECT_TRUE(stream_->Seek(-1, SeekEnd));
    EXPECT_EQ(stream_->Read(&byte, 1), 1u);
    EXPECT_TRUE(stream_->Seek(0, SeekEnd));
    EXPECT_TRUE(stream_->Seek(0, SeekBegin));
    EXPECT_EQ(loads_.size(), 1u);
}

TEST_F(SmallEntry, AnEmptyEntryReadsNothing) {
    Open(2, {});
    EXPECT_EQ(stream_->GetSize(), 0);
    EXPECT_TRUE(stream_->Seek(0, SeekBegin));
    uint8_t byte;
    EXPECT_EQ(stream_->Read(&byte, 1), 0u);
}

// The byte at position p of the entry is combined with table byte (p + 1) mod 1024. Position 0
// takes table[1], 1023 wraps to table[0], and 1024 takes table[1] again.
TEST_F(SmallEntry, VersionTwoCombinesPositionPWithTableByteP1) {
    const std::vector<uint8_t> data(2048, 0);
    Open(2, data);
    const auto table = murtest::ScrambleTable();
    // Stored zeros are the table itself, shifted by one.
    EXPECT_EQ(bytes_[entry_->offset + 0], table[1]);
    EXPECT_EQ(bytes_[entry_->offset + 1023], table[0]);
    EXPECT_EQ(bytes_[entry_->offset + 1024], table[1]);
    // Filled with 0xEE because the expected data is all zeros; bytes never written would otherwise
    // pass.
    std::vector<uint8_t> read(2048, 0xEE);
    EXPECT_EQ(stream_->Read(read.data(), 2048), 2048u);
    EXPECT_EQ(read, data);
}

// A default-constructed stream answers reads and queries with 0, but a seek throws instead of
// returning false.
TEST_F(SmallEntry, AStreamWithoutWindowRefusesToSeek) {
    mur::BufferedMemoryStreamInstance stream;
    uint8_t byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_THROW(stream.Seek(0, SeekBegin), InaccessibleResourceException);
}

// Global because the error catcher is a plain function pointer and cannot carry a reference to a
// local list.
std::vector<std::wstring> reports;
int BRACKWEN_CALL Recording(const wchar_t*, const wchar_t* message) {
    reports.push_back(message);
    return 0;
}

TEST(ShortArchive, ReadReturnsOnlyBytesThatCameFromTheFile) {
    // The catcher is shared by the whole process, so the previous one is put back at the end.
    const ErrorCatcher previous = GetErrorCatcher();
    SetErrorCatcher(&Recording);
    const std::vector<uint8_t> data = murtest::Pattern(12 * MiB, 9);
    const std::vector<uint8_t> bytes = murtest::WriteArchive(1, {{L"e", data}});
    auto archive = ReadArchive(bytes);
    const mur::IndexEntry& entry = archive->Root()->entries->front();
    // The file shrinks after it was mounted: 11 MiB of the entry are left.
    std::vector<int64_t> loads;
    auto stream =
        EntryStream(SharedStream(new CountingStream(bytes, loads, entry.offset + 11 * MiB)),
                    entry.offset, entry.size, false);
    std::vector<uint8_t> read(12 * MiB, 0);
    // The first window arrives whole with 10 MiB, the second with only 1 MiB before the limit. The
    // read returns their sum, and the position advances by that much, not by the 12 MiB asked for.
    EXPECT_EQ(stream->Read(read.data(), 12 * MiB), 11 * MiB);
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 11 * MiB, data.begin()));
    EXPECT_EQ(stream->Tell(), 11 * MiB);
    // Nothing of the previous window is passed off as the missing bytes.
    EXPECT_EQ(stream->Read(read.data(), 100), 0u);
    EXPECT_FALSE(reports.empty());
    SetErrorCatcher(previous);
}

TEST(ShortArchive, AFailedSeekDeliversNothing) {
    struct Unseekable : ByteStream {
        using ByteStream::ByteStream;
        // Refuses each seek while reads would still work, so bytes from a wrong position would
        // show up as a non-zero count.
        bool Seek(int64_t, int32_t) override { return false; }
    };
    const ErrorCatcher previous = GetErrorCatcher();
    SetErrorCatcher(nullptr);
    const std::vector<uint8_t> bytes = murtest::WriteArchive(1, {{L"e", {1, 2, 3}}});
    auto archive = ReadArchive(bytes);
    const mur::IndexEntry& entry = archive->Root()->entries->front();
    auto stream = EntryStream(SharedStream(new Unseekable(bytes)), entry.offset, entry.size, false);
    uint8_t buffer[3] = {};
    EXPECT_EQ(stream->Read(buffer, 3), 0u);
    SetErrorCatcher(previous);
}

} // namespace
