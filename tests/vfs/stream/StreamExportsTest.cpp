// The stream exports on a temporary game folder: what InitializeStream mounts, the five open
// modes, the handle's entries, and archives found before the game folder's files.
#include "Brackwen.h"
#include "MurWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr uint32_t MiB = 1024 * 1024;

// Filled while InitializeStream runs in SetUp and read by the tests later. The list is never
// cleared, so a report from the start is still there whichever test asks for it.
std::vector<std::wstring>& Reports() {
    static std::vector<std::wstring> reports;
    return reports;
}
// The first argument is ignored. The message is copied into a string of its own, so the caller's
// pointer is not kept.
int BRACKWEN_CALL Recording(const wchar_t*, const wchar_t* message) {
    Reports().push_back(message);
    return 0;
}

// Looks for the text anywhere inside a report, so a test depends on the quoted file name and not
// on the rest of the wording.
bool Reported(const std::wstring& part) {
    for (const std::wstring& report : Reports())
        if (report.find(part) != std::wstring::npos)
            return true;
    return false;
}

// Built on the first call and then shared: SetUp stores these bytes in Voice.MUR and the
// large-entry test compares against the same vector.
const std::vector<uint8_t>& BigEntry() {
    static const std::vector<uint8_t> data = murtest::Pattern(25 * MiB, 11);
    return data;
}

// One game folder for the whole run, made before the file layer starts.
class GameFolder : public ::testing::Environment {
public:
    // The order matters: the files must exist before InitializeStream looks for archives, the
    // current directory must already be the game folder, and the error catcher must be in place to
    // record what the start reports about the bad archives.
    void SetUp() override {
        folder.reset(new TempFolder(L"game"));
        const TempFolder& f = *folder;
        // The archive bg.mur and the folder bg both hold x.png with different bytes, so the
        // content read back, ARC or DIR, tells which of the two served the open.
        murtest::WriteFile(f / L"bg.mur", murtest::WriteArchive(1, {{L"x.png", {'A', 'R', 'C'}},
                                                                    {L"only.dat", {1, 2}}}));
        CreateDirectoryW((f / L"bg").c_str(), nullptr);
        murtest::WriteFile(f / L"bg\\x.png", {'D', 'I', 'R'});
        murtest::WriteFile(f / L"only.txt", {'o', 'k'});
        // The upper-case extension checks that archives are recognised in either case. Version 2
        // also puts scrambled data under test.
        murtest::WriteFile(f / L"Voice.MUR",
                           murtest::WriteArchive(2, {{L"big.bin", BigEntry()},
                                                     {L"zeros", std::vector<uint8_t>(2048, 0)}}));
        murtest::Damage damage;
        // Index 1 is the entry "cut": it claims 0x7FFFFFFF bytes where one is stored. Index 0,
        // "whole", keeps its true size and has to stay readable.
        damage.sizes[1] = 0x7FFFFFFF;
        murtest::WriteFile(f / L"broken.mur",
                           murtest::WriteArchive(1, {{L"whole", {7}}, {L"cut", {8}}}, damage));
        // Without the extension these two names leave an empty string and "..", neither of which
        // can serve as a folder name to mount under. Both are expected to be reported.
        murtest::WriteFile(f / L".mur", murtest::WriteArchive(1, {{L"n", {1}}}));
        murtest::WriteFile(f / L"...mur", murtest::WriteArchive(1, {{L"n", {1}}}));
        CreateDirectoryW((f / L"sub").c_str(), nullptr);
        murtest::WriteFile(f / L"sub\\inner.mur", murtest::WriteArchive(1, {{L"n", {1}}}));
        SetCurrentDirectoryW(f.Path().c_str());
        SetErrorCatcher(&Recording);
        EXPECT_EQ(InitializeStream(), 1);
    }
    // The process has to leave the game folder before it is deleted, because Windows does not
    // remove a directory that is some process's current one.
    void TearDown() override {
        TerminateStream();
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        SetCurrentDirectoryW(temp);
        folder.reset();
    }
    static std::unique_ptr<TempFolder> folder;
};
std::unique_ptr<TempFolder> GameFolder::folder;
// Registering from a namespace-scope initialiser gets the environment in before the tests run.
// GoogleTest takes ownership of the pointer, so nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GameFolder);

// Gives the real path on disk, letting a test prepare or check a file without going through the
// streams. Valid only between SetUp and TearDown, while the folder object exists.
std::wstring InGame(const std::wstring& name) {
    return *GameFolder::folder / name;
}

// Closes on scope exit.
struct Handle {
    explicit Handle(StreamHandle* handle) : h(handle) {}
    ~Handle() { CloseStream(h); }
    // A copy would close the same handle twice and count it down once too often.
    Handle(const Handle&) = delete;
    StreamHandle* operator->() const { return h; }
    explicit operator bool() const { return h != nullptr; }
    // Reads from the current position with a single call. The buffer is 16 bytes larger than the
    // reported size so that a stream delivering too much would show: for the two bytes of only.txt
    // it asks for 18, gets 2 and shrinks the string to "ok".
    std::string ReadAll(uint32_t limit = 64 * MiB) const {
        std::string bytes(static_cast<size_t>(h->GetSize(h)) + 16, '\0');
        bytes.resize(h->Read(h, &bytes[0], std::min<uint32_t>(limit, bytes.size())));
        return bytes;
    }
    uint32_t Write(const std::string& bytes) const {
        return h->Write(h, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    StreamHandle* h;
};

TEST(StreamExports, NullArgumentsGiveNothing) {
    EXPECT_EQ(OpenStream(nullptr, OpenRead), nullptr);
    CloseStream(nullptr);
    // The live handle is needed just to reach the entries. Each one is then called with null in
    // place of the handle.
    Handle handle(OpenStream(L"only.txt", OpenRead));
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Release(nullptr), 0);
    EXPECT_EQ(handle->Seek(nullptr, 0, 0), 0);
    EXPECT_EQ(handle->Tell(nullptr), 0);
    char byte;
    EXPECT_EQ(handle->Read(nullptr, &byte, 1), 0u);
    EXPECT_EQ(handle->Write(nullptr, &byte, 1), 0u);
    EXPECT_EQ(handle->GetSize(nullptr), 0);
    EXPECT_EQ(handle->GetBuffer(nullptr), nullptr);
}

TEST(StreamExports, AHandleStartsWithItsFieldsSet) {
    // The expected access is a pair of bits, 1 for reading and 2 for writing, so 3 is both. A mode
    // outside the five still opens the file but gets neither bit.
    const struct {
        int32_t mode;
        int32_t access;
    } cases[] = {{OpenTemporary, 3}, {OpenRead, 1}, {OpenWrite, 2}, {OpenReadWrite, 3},
                 {OpenAppend, 3},    {5, 0},        {-1, 0}};
    for (const auto& c : cases) {
        // OpenWrite empties the file it opens, so it gets one of its own. Other tests rely on
        // only.txt still holding "ok".
        Handle handle(OpenStream(c.mode == OpenWrite ? L"fields.txt" : L"only.txt", c.mode));
        ASSERT_TRUE(handle) << c.mode;
        EXPECT_EQ(handle->access, c.access) << c.mode;
        EXPECT_EQ(handle->handleCount, 1);
        EXPECT_EQ(handle->buffer, nullptr);
        EXPECT_EQ(handle->GetBuffer(handle.h), nullptr);
    }
}

TEST(StreamExports, ArchivesComeBeforeTheGameFolder) {
    EXPECT_EQ(Handle(OpenStream(L"bg/x.png", OpenRead)).ReadAll(), "ARC");
    // A leading slash and different letter case must lead to the same entry.
    EXPECT_EQ(Handle(OpenStream(L"/bg/X.PNG", OpenRead)).ReadAll(), "ARC");
    EXPECT_EQ(Handle(OpenStream(L"only.txt", OpenRead)).ReadAll(), "ok");
    // Opening for writing as well passes over the archive and reaches the file in the folder.
    EXPECT_EQ(Handle(OpenStream(L"bg/x.png", OpenReadWrite)).ReadAll(), "DIR");
}

TEST(StreamExports, ArchiveNamesAreFoundWithoutRegardToCase) {
    Handle zeros(OpenStream(L"Voice/zeros", OpenRead));
    ASSERT_TRUE(zeros);
    // Stored as the table itself, read back as zeros: positions 0, 1023 and 1024 included.
    EXPECT_EQ(zeros.ReadAll(), std::string(2048, '\0'));
    EXPECT_FALSE(Handle(OpenStream(L"sub/inner/n", OpenRead))) << "subfolders are not looked into";
}

TEST(StreamExports, ALargeEntryReadsAcrossItsWindows) {
    Handle big(OpenStream(L"Voice/big.bin", OpenRead));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->GetSize(big.h), 25 * MiB);
    // One Read call has to deliver all 25 MiB, which checks that the stream moves on by itself
    // inside a single request.
    const std::string bytes = big.ReadAll();
    ASSERT_EQ(bytes.size(), 25 * MiB);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), BigEntry().begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    // The position is at the end after ReadAll, so this goes back 10 MiB and checks that an
    // earlier part can be reached again.
    EXPECT_EQ(big->Seek(big.h, 15 * MiB, 0), 1);
    char byte;
    EXPECT_EQ(big->Read(big.h, &byte, 1), 1u);
    EXPECT_EQ(static_cast<uint8_t>(byte), BigEntry()[15 * MiB]);
    EXPECT_EQ(big->Write(big.h, "x", 1), 0u);
}

TEST(StreamExports, DamagedAndBadlyNamedArchivesLeaveTheOthersMounted) {
    EXPECT_TRUE(Reported(L"'broken.mur'"));
    EXPECT_EQ(Handle(OpenStream(L"broken/whole", OpenRead)).ReadAll(), "\x07");
    EXPECT_FALSE(Handle(OpenStream(L"broken/cut", OpenRead)));
    // The opening quote is part of the search: 'broken.mur' also ends in .mur and would otherwise
    // satisfy this check.
    EXPECT_TRUE(Reported(L"'.mur'"));
    EXPECT_TRUE(Reported(L"'...mur'"));
}

TEST(StreamExports, AReadMissCreatesTheFoldersOnItsWay) {
    EXPECT_FALSE(Handle(OpenStream(L"a/b/c.txt", OpenRead)));
    DWORD attributes = GetFileAttributesW(InGame(L"a\\b").c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also look set
    // for a path that does not exist.
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

TEST(StreamExports, TemporaryFilesLiveInMemory) {
    {
        Handle created(OpenStream(L"save/slot1.dat", OpenTemporary));
        ASSERT_TRUE(created);
        EXPECT_EQ(created->Tell(created.h), 0);
        EXPECT_EQ(created.Write("state"), 5u);
    }
    EXPECT_FALSE(FileExists(InGame(L"save")));
    // A second temporary open must find the bytes of the first one and not start with an empty
    // file.
    Handle again(OpenStream(L"save/slot1.dat", OpenTemporary));
    EXPECT_EQ(again.ReadAll(), "state");
    EXPECT_FALSE(Handle(OpenStream(L"x\\y.dat", OpenTemporary)))
        << "a backslash is a separator only after the folders were made";
}

TEST(StreamExports, ATemporaryOpenThatFailsInMemoryFallsThroughToTheGameFolder) {
    CreateDirectoryW(InGame(L"tf").c_str(), nullptr);
    murtest::WriteFile(InGame(L"tf\\y.dat"), {'b', 'o', 'o', 't'});
    // Only /temp is made before the open, so /temp/tf/y.dat cannot be created.
    Handle handle(OpenStream(L"tf\\y.dat", OpenTemporary));
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->access, 3);
    EXPECT_EQ(handle.ReadAll(), "boot");
    // ReadAll left the position at 4, so the write needs this seek to land on the first byte.
    EXPECT_EQ(handle->Seek(handle.h, 0, 0), 1);
    EXPECT_EQ(handle.Write("B"), 1u);
}

TEST(StreamExports, DeviceNamesOpenNothing) {
    // Windows reserves these names in any folder, in either case and with an extension added. The
    // last one also has a space before the dot.
    for (const wchar_t* path : {L"NUL", L"nul.txt", L"sub/NUL", L"COM1", L"AUX", L"lpt1 .log"}) {
        EXPECT_FALSE(Handle(OpenStream(path, OpenWrite))) << testing::PrintToString(path);
        EXPECT_FALSE(Handle(OpenStream(path, OpenAppend))) << testing::PrintToString(path);
        EXPECT_FALSE(Handle(OpenStream(path, OpenRead))) << testing::PrintToString(path);
    }
    EXPECT_FALSE(Handle(OpenStream(L"a/NUL.png", OpenRead)));
    EXPECT_FALSE(Handle(OpenStream(L"con/x.txt", OpenWrite)));
}

TEST(StreamExports, WriteCreatesOrEmptiesAndReadWriteNeedsAFile) {
    EXPECT_FALSE(Handle(OpenStream(L"rw.txt", OpenReadWrite)));
    {
        Handle written(OpenStream(L"rw.txt", OpenWrite));
        EXPECT_EQ(written.Write("0123456789"), 10u);
        EXPECT_EQ(written.ReadAll(), "") << "a write-only handle reads nothing";
    }
    {
        Handle both(OpenStream(L"rw.txt", OpenReadWrite));
        EXPECT_EQ(both.ReadAll(), "0123456789");
        // Origin 2 counts from the end: 10 bytes and an offset of -1 give position 9.
        EXPECT_EQ(both->Seek(both.h, -1, 2), 1) << "-1 reaches the stream as a 64-bit -1";
        EXPECT_EQ(both->Tell(both.h), 9);
        // Origin 3 is outside the range, so the seek fails and the position stays at 9.
        EXPECT_EQ(both->Seek(both.h, 0, 3), 0);
        EXPECT_EQ(both->Tell(both.h), 9);
    }
    // The temporary is closed at the end of this statement, so the file is already emptied and
    // released when it is read below.
    Handle(OpenStream(L"rw.txt", OpenWrite));
    EXPECT_EQ(ReadWholeFile(InGame(L"rw.txt")), "");
}

TEST(StreamExports, AppendCreatesOnceAndStartsAtTheEnd) {
    {
        Handle created(OpenStream(L"log.txt", OpenAppend));
        ASSERT_TRUE(created);
        EXPECT_EQ(created.Write("one"), 3u);
    }
    {
        Handle appending(OpenStream(L"log.txt", OpenAppend));
        EXPECT_EQ(appending->Tell(appending.h), 3);
        EXPECT_EQ(appending->GetSize(appending.h), 3);
        EXPECT_EQ(appending.Write("two"), 3u) << "asking the size keeps the position";
    }
    EXPECT_EQ(ReadWholeFile(InGame(L"log.txt")), "onetwo");
    {
        Handle rewinding(OpenStream(L"log.txt", OpenAppend));
        // Append only chooses the starting position. After a seek to 0 the two bytes replace "on"
        // and do not go to the end.
        EXPECT_EQ(rewinding->Seek(rewinding.h, 0, 0), 1);
        rewinding.Write("ON");
    }
    EXPECT_EQ(ReadWholeFile(InGame(L"log.txt")), "ONetwo");
}

TEST(StreamExports, AppendNeverEmptiesAFileItCannotOpenForReading) {
    murtest::WriteFile(InGame(L"locked.txt"), {'k', 'e', 'e', 'p'});
    // Another process holds the file and lets others write but not read.
    HANDLE holder = CreateFileW(InGame(L"locked.txt").c_str(), GENERIC_WRITE, FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Handle(OpenStream(L"locked.txt", OpenAppend)));
    // Has to come before the check below, because ReadWholeFile asks for read access and the
    // holder does not share it.
    CloseHandle(holder);
    EXPECT_EQ(ReadWholeFile(InGame(L"locked.txt")), "keep");
}

TEST(StreamExports, ModesOutsideTheRangeSeekButMoveNoBytes) {
    for (int32_t mode : {5, -1}) {
        Handle handle(OpenStream(L"only.txt", mode));
        ASSERT_TRUE(handle);
        char byte = 0;
        EXPECT_EQ(handle->Read(handle.h, &byte, 1), 0u);
        EXPECT_EQ(handle->Write(handle.h, &byte, 1), 0u);
        EXPECT_EQ(handle->Seek(handle.h, 1, 0), 1);
        EXPECT_EQ(handle->Tell(handle.h), 1);
        EXPECT_EQ(handle->GetSize(handle.h), 2);
        EXPECT_FALSE(Handle(OpenStream(L"missing.txt", mode)));
    }
    EXPECT_EQ(ReadWholeFile(InGame(L"only.txt")), "ok");
}

TEST(StreamExports, ReleaseCountsTheHandleDown) {
    // A raw pointer, because Handle would count down once more on scope exit. The count goes from
    // 1 to 0, then -1, then -2 with CloseStream. Release returns 1 for the first step and 0 for
    // the second.
    StreamHandle* handle = OpenStream(L"only.txt", OpenRead);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Release(handle), 1);
    EXPECT_EQ(handle->Release(handle), 0);
    EXPECT_EQ(handle->handleCount, -1);
    CloseStream(handle); // does nothing now: the handle stays allocated
    EXPECT_EQ(handle->handleCount, -2);
}

TEST(StreamExports, AStreamFailureComesBackAsZero) {
    Handle handle(OpenStream(L"huge.dat", OpenTemporary));
    ASSERT_TRUE(handle);
    static const char byte = 1;
    // Claims 4 GiB less one byte with a single byte behind the pointer, so the write has to fail
    // before it reads the source. The stream must stay empty and usable afterwards.
    EXPECT_EQ(handle->Write(handle.h, &byte, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(handle->GetSize(handle.h), 0);
    EXPECT_EQ(handle.Write("x"), 1u);
}

TEST(StreamExports, NoPathLeavesTheGameFolder) {
    EXPECT_FALSE(Handle(OpenStream(L"C:/windows/win.ini", OpenRead)));
    EXPECT_FALSE(Handle(OpenStream(L"Z:\\tmp\\escape.txt", OpenWrite)));
    // On NTFS a colon after a file name addresses an alternate data stream of that file.
    EXPECT_FALSE(Handle(OpenStream(L"only.txt:stream", OpenWrite)));
    // Climbing stops at the root of the tree, which is in memory.
    EXPECT_TRUE(Handle(OpenStream(L"../../../escape.txt", OpenWrite)));
    EXPECT_FALSE(FileExists(InGame(L"..\\escape.txt")));
    EXPECT_FALSE(FileExists(InGame(L"escape.txt")));
    EXPECT_EQ(ReadWholeFile(InGame(L"only.txt")), "ok");
}

TEST(StreamExports, TerminateUnmountsOnlyTheArchives) {
    {
        // Temporary paths start in /temp, so this one climbs out and lands in /data, where a read
        // of plain kept.txt also finds it.
        Handle data(OpenStream(L"../data/kept.txt", OpenTemporary));
        ASSERT_TRUE(data);
        data.Write("in memory");
    }
    TerminateStream();
    EXPECT_EQ(Handle(OpenStream(L"kept.txt", OpenRead)).ReadAll(), "in memory");
    EXPECT_EQ(Handle(OpenStream(L"bg/x.png", OpenRead)).ReadAll(), "DIR");
    // A second call with nothing left to unmount must do no harm.
    TerminateStream();
    // A second start mounts the archives again and leaves the rest as it is.
    EXPECT_EQ(InitializeStream(), 1);
    EXPECT_EQ(Handle(OpenStream(L"bg/x.png", OpenRead)).ReadAll(), "ARC");
    EXPECT_EQ(Handle(OpenStream(L"kept.txt", OpenRead)).ReadAll(), "in memory");
}

} // namespace
