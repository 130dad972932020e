// The archive file system mounted over an archive file of an in-memory game folder.
#include "ArchiveBytes.h"
#include "base/Exceptions.h"
#include "memory/TmpFileSystemInstance.h"
#include "mount/FileSystem.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using Nollen::FileSystemHolder;
using Nollen::StreamInstance;

// Files are recorded bare and directories with a prefix, so a directory in the archive's flat
// listing would stand out.
struct Listing : Nollen::FileSystemIterationCallback {
    void OnFile(const std::wstring& name) override { names.push_back(name); }
    void OnDirectory(const std::wstring& name) override { names.push_back(L"dir " + name); }
    std::vector<std::wstring> names;
};

class ArchiveFileSystem : public ::testing::Test {
protected:
    // The table is shared by the whole process and refuses a mount point that is already taken, so
    // the mounts are made once for all the tests, the root first because /boot needs it.
    static void SetUpTestSuite() {
        Nollen::FileSystem& table = FileSystemHolder::Instance();
        table.Mount(L"/", new Nollen::TmpFileSystemInstance);
        table.Mount(L"/boot", new Nollen::TmpFileSystemInstance);
    }
    void SetUp() override {
        // The names are out of order and in mixed case on purpose: the listing test expects them
        // sorted. Later tests use the positions here, 0 for x.png and 2 for Music.ogg.
        entries_ = {{L"x.png", murtest::Pattern(5000, 1)},
                    {L"a.txt", murtest::Pattern(10, 2)},
                    {L"Music.ogg", murtest::Pattern(70, 3)}};
        const std::vector<uint8_t> bytes = murtest::WriteArchive(2, entries_);
        // The in-memory folder outlives each test. From the second test on this opens the file
        // left by the one before and overwrites it from position 0; in the first it gives null,
        // and write access alone then creates the file. Files never get shorter, which does no
        // harm here because the bytes have the same length each time.
        std::unique_ptr<StreamInstance> file(
            FileSystemHolder::Instance().Open(L"/boot/bg.mur", AccessRead | AccessWrite));
        if (!file)
            file.reset(FileSystemHolder::Instance().Open(L"/boot/bg.mur", AccessWrite));
        ASSERT_NE(file, nullptr);
        file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        archive_.reset(new mur::MURFileSystem(L"bg.mur"));
        archive_->LoadArchive(L"/boot/bg.mur");
    }
    std::vector<uint8_t> ReadAll(StreamInstance& stream) {
        // The ten spare bytes would show a stream that reads past its own size; the vector is then
        // cut to the count really read.
        std::vector<uint8_t> data(static_cast<size_t>(stream.GetSize()) + 10);
        data.resize(stream.Read(data.data(), static_cast<uint32_t>(data.size())));
        return data;
    }
    std::unique_ptr<StreamInstance> Open(const wchar_t* path, uint32_t access) {
        return std::unique_ptr<StreamInstance>(archive_->Open(path, access));
    }
    std::vector<murtest::Entry> entries_;
    std::unique_ptr<mur::MURFileSystem> archive_;
};

TEST_F(ArchiveFileSystem, TheRootIsTheOneDirectory) {
    EXPECT_EQ(archive_->Version(), 2);
    // The empty path stands for the root, so the calls that are about files answer false or null
    // for it.
    EXPECT_TRUE(archive_->IsDirectory(L""));
    EXPECT_FALSE(archive_->IsFile(L""));
    EXPECT_EQ(Open(L"", AccessRead), nullptr);
    EXPECT_EQ(archive_->Stat(L""), nullptr);
    Listing listing;
    EXPECT_EQ(archive_->Iterate(L"", &listing), 3u);
    // A listing reports the stored names whole: the last one in the file keeps the 0 unit the
    // names text ends in.
    EXPECT_EQ(listing.names,
              (std::vector<std::wstring>{L"a.txt", std::wstring(L"Music.ogg\0", 10), L"x.png"}));
    // Without a callback the entries are still counted. A file has no children and gives 0, while
    // an unknown name raises.
    EXPECT_EQ(archive_->Iterate(L"", nullptr), 3u);
    EXPECT_EQ(archive_->Iterate(L"a.txt", &listing), 0u);
    EXPECT_THROW(archive_->Iterate(L"missing", &listing), IOException);
}

TEST_F(ArchiveFileSystem, LooksUpWithoutRegardToCaseAndKeepsTheFirstSpelling) {
    // The archive stores x.png, but this first successful lookup leaves its own spelling behind,
    // and the listing below then reports X.PNG.
    EXPECT_TRUE(archive_->IsFile(L"X.PNG"));
    // Paths are compared as they come, with no slash or dot trimmed, so callers have to hand over
    // a bare entry name.
    for (const wchar_t* path : {L"x.png/", L"/x.png", L"sub/x.png", L"x.pn", L"x.png.", L""})
        EXPECT_FALSE(archive_->IsFile(path)) << testing::PrintToString(std::wstring(path));
    Listing listing;
    archive_->Iterate(L"", &listing);
    EXPECT_EQ(listing.names[2], L"X.PNG");
}

TEST_F(ArchiveFileSystem, RefusesEveryChange) {
    // Both returns build a std::string because the lambda's return type is deduced and has to be
    // the same at each return.
    auto message = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const IOException& e) {
            return std::string(e.what());
        }
        return std::string("(nothing raised)");
    };
    EXPECT_EQ(message([&] { archive_->CreateDirectory(L"a"); }),
              "cause: cannot create directory 'bg.mur/a'");
    // The refusal does not depend on the entry: a name that is not in the archive raises as well.
    EXPECT_EQ(message([&] { archive_->RemoveFile(L"nothing"); }),
              "cause: cannot remove file 'bg.mur/nothing'");
    EXPECT_EQ(message([&] { archive_->RemoveDirectory(L"d", false); }),
              "cause: cannot remove directory 'bg.mur/d'");
    EXPECT_EQ(message([&] { archive_->RemoveDirectory(L"d", true); }),
              "cause: recursive directory remove is not yet implemented");
    EXPECT_TRUE(archive_->IsFile(L"a.txt"));
}

TEST_F(ArchiveFileSystem, StatDescribesTheEntry) {
    PropertyMap* properties = archive_->Stat(L"a.txt");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ((*properties)[L"seedid"], L"0");
    EXPECT_EQ((*properties)[L"name"], L"");
    // Entries are stored at their own length, so the ten bytes of a.txt give the same number for
    // both sizes.
    EXPECT_EQ((*properties)[L"datasize"], L"10");
    EXPECT_EQ((*properties)[L"packsize"], L"10");
    EXPECT_EQ((*properties)[L"offset"], std::to_wstring(archive_->Find(L"a.txt")->info.offset));
    // The same pointer comes back even for another spelling, so the map belongs to the archive and
    // callers must not delete it.
    EXPECT_EQ(archive_->Stat(L"A.TXT"), properties) << "one map per entry";
}

TEST_F(ArchiveFileSystem, OpenReadsOnlyWithReadAndWithoutWrite) {
    EXPECT_EQ(Open(L"x.png", AccessWrite), nullptr);
    auto both = Open(L"x.png", AccessRead | AccessWrite);
    // Asking for write as well still gives a stream, but one that reads nothing, so a non-null
    // result does not mean the data can be read.
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(ReadAll(*both).empty());
    auto atEnd = Open(L"x.png", AccessRead | AccessAtEnd);
    ASSERT_NE(atEnd, nullptr);
    // AccessAtEnd has no effect on an entry: the stream starts at 0 and the whole entry can be
    // read.
    EXPECT_EQ(atEnd->Tell(), 0);
    EXPECT_EQ(ReadAll(*atEnd), entries_[0].data);
}

TEST_F(ArchiveFileSystem, StreamsAreIndependentAndOutliveTheArchive) {
    auto first = Open(L"music.ogg", AccessRead);
    auto second = Open(L"MUSIC.OGG", AccessRead);
    uint8_t byte;
    // Offset 69 is the last of the 70 bytes. Moving the first stream there must leave the second
    // one at 0.
    first->Seek(69, SeekBegin);
    first->Read(&byte, 1);
    EXPECT_EQ(byte, entries_[2].data[69]);
    EXPECT_EQ(second->Tell(), 0);
    // The second stream is read after its archive is gone, so it has to keep hold of everything it
    // needs by itself.
    archive_.reset();
    EXPECT_EQ(ReadAll(*second), entries_[2].data);
}

TEST_F(ArchiveFileSystem, AnArchiveThatDoesNotOpenIsEmpty) {
    mur::MURFileSystem archive(L"none.mur");
    // Loading a missing file raises nothing. The archive stays without entries, and version 0 is
    // what tells it apart from a loaded one here.
    archive.LoadArchive(L"/boot/none.mur");
    EXPECT_EQ(archive.Iterate(L"", nullptr), 0u);
    EXPECT_EQ(archive.Version(), 0);
}

} // namespace
