// The game-folder file system and its file stream on a temporary folder.
#include "TempFolder.h"
#include "base/Exceptions.h"
#include "native/OSNativeFileSystemInstance.h"
#include "native/OSNativeStreamInstance.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Nollen::OSNativeFileSystemInstance;
using Nollen::StreamInstance;

// Goes to Windows directly, so the preparation does not rest on the class under test. The share
// mode 0 keeps others out until the handle is closed, which must happen before a test opens the
// file. An existing file is emptied first.
void Put(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Turns a raised IOException into its text for comparison. Other exceptions pass through and fail
// the test, and the closing text stands for an action that raised nothing.
std::string IOMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const IOException& e) {
        return e.what();
    }
    return "(nothing raised)";
}

class NativeFileSystem : public ::testing::Test {
protected:
    // The file system hands out a raw pointer that the caller owns; null means the open was
    // refused.
    std::unique_ptr<StreamInstance> Open(const wchar_t* path, uint32_t access) {
        return std::unique_ptr<StreamInstance>(fs_.Open(path, access));
    }
    // Each byte equals its own position, so a single read shows where the stream stood.
    std::string Hundred() {
        std::string bytes;
        for (int i = 0; i < 100; ++i)
            bytes.push_back(static_cast<char>(i));
        return bytes;
    }
    // Must stay ahead of fs_, whose initializer takes the path from it.
    TempFolder folder_;
    OSNativeFileSystemInstance fs_{folder_.Path()};
};

struct RootCase {
    const wchar_t* given;
    const wchar_t* kept;
};
class NativeRoot : public ::testing::TestWithParam<RootCase> {};
// A slash is added only where the root ends in neither separator: "C:\\" keeps its backslash, and
// an empty root stays empty instead of turning into "/".
TEST_P(NativeRoot, EndsInOneSeparator) {
    EXPECT_EQ(OSNativeFileSystemInstance(GetParam().given).Root(), GetParam().kept);
}
INSTANTIATE_TEST_SUITE_P(Roots, NativeRoot,
                         ::testing::Values(RootCase{L"C:\\Game", L"C:\\Game/"},
                                           RootCase{L"C:\\", L"C:\\"},
                                           RootCase{L"C:\\Game/", L"C:\\Game/"},
                                           RootCase{L"", L""}));

TEST_F(NativeFileSystem, ListsFilesAndFoldersButNotTheDotEntries) {
    Put(folder_ / L"a.txt", "a");
    CreateDirectoryW((folder_ / L"sub").c_str(), nullptr);
    // Keeps files and folders apart, so an entry reported through the wrong callback is noticed.
    struct Listing : Nollen::FileSystemIterationCallback {
        void OnFile(const std::wstring& name) override { files.push_back(name); }
        void OnDirectory(const std::wstring& name) override { folders.push_back(name); }
        std::vector<std::wstring> files, folders;
    } listing;
    // An empty path lists the root itself. The exact comparison is what rules out "." and "..".
    fs_.Iterate(L"", &listing);
    EXPECT_EQ(listing.files, std::vector<std::wstring>{L"a.txt"});
    EXPECT_EQ(listing.folders, std::vector<std::wstring>{L"sub"});
    EXPECT_EQ(IOMessage([&] { fs_.Iterate(L"missing/", &listing); }),
              "cause: cannot open directory '" + NarrowString(fs_.Root()) + "missing/*.*'");
}

TEST_F(NativeFileSystem, ChangesFailWithTheirMessages) {
    fs_.CreateDirectory(L"d");
    EXPECT_TRUE(fs_.IsDirectory(L"d"));
    // This message quotes the path as it was given, whereas the one for removing a file quotes it
    // with the root in front.
    EXPECT_EQ(IOMessage([&] { fs_.CreateDirectory(L"d"); }), "cause: cannot create directory 'd'");
    // The folder does not exist, yet the message is about recursion: the flag is refused before
    // the folder is looked for.
    EXPECT_EQ(IOMessage([&] { fs_.RemoveDirectory(L"missing", true); }),
              "cause: recursive directory remove is not yet implemented");
    EXPECT_EQ(IOMessage([&] { fs_.RemoveFile(L"missing"); }),
              "cause: cannot remove file '" + NarrowString(fs_.Root()) + "missing'");
    EXPECT_EQ(IOMessage([&] { fs_.Stat(L"d"); }), "cause: stat is not yet implemented");
    fs_.RemoveDirectory(L"d", false);
    EXPECT_FALSE(fs_.IsDirectory(L"d"));
}

TEST_F(NativeFileSystem, OpenFollowsTheAccess) {
    CreateDirectoryW((folder_ / L"sub").c_str(), nullptr);
    EXPECT_EQ(Open(L"missing", AccessRead), nullptr);
    EXPECT_EQ(Open(L"sub", AccessRead), nullptr);
    // Adding AccessRead to AccessWrite means an existing file is required. AccessWrite alone
    // creates a missing file and empties one that is there.
    EXPECT_EQ(Open(L"missing", AccessRead | AccessWrite), nullptr);
    EXPECT_NE(Open(L"new", AccessWrite), nullptr);
    EXPECT_TRUE(FileExists(folder_ / L"new"));
    Put(folder_ / L"full", "content");
    {
        // Nothing is written through this stream; opening it has already emptied the file, as the
        // read shows while it is still open.
        auto truncating = Open(L"full", AccessWrite);
        EXPECT_EQ(ReadWholeFile(folder_ / L"full"), "");
    }
}

TEST_F(NativeFileSystem, ANameWithAColonIsRefusedEverywhere) {
    // A drive, a named stream of a file, and a colon in a later component.
    for (const wchar_t* path : {L"C:/x.txt", L"a.txt:stream", L"sub/C:x"}) {
        EXPECT_EQ(Open(path, AccessWrite), nullptr);
        EXPECT_FALSE(fs_.IsFile(path));
        EXPECT_THROW(fs_.CreateDirectory(path), IOException);
        EXPECT_THROW(fs_.RemoveFile(path), IOException);
    }
    // Opening a named stream for writing would have created the file it belongs to.
    EXPECT_FALSE(FileExists(folder_ / L"a.txt"));
}

// The base fixture is not parameterized, so the parameter comes in through the separate interface.
class DeviceName : public NativeFileSystem, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(DeviceName, IsRefusedInEveryComponent) {
    const std::wstring path = GetParam();
    for (uint32_t access : {1u, 2u, 3u, 0u})
        EXPECT_EQ(Open(path.c_str(), access), nullptr) << access;
    EXPECT_FALSE(fs_.IsFile(path));
    EXPECT_FALSE(fs_.IsDirectory(path));
    EXPECT_THROW(fs_.CreateDirectory(path), IOException);
    EXPECT_THROW(fs_.RemoveFile(path), IOException);
    EXPECT_THROW(fs_.RemoveDirectory(path, false), IOException);
    // Without a callback this works only because the name is refused before anything is listed.
    EXPECT_THROW(fs_.Iterate(path + L"/", nullptr), IOException);
}

// Case does not matter, nor does what follows the first dot, nor dots and spaces after the name:
// "AuX. .png" still counts as AUX. The superscript 1 in the last name is taken as a port digit.
// Either separator divides components.
INSTANTIATE_TEST_SUITE_P(Names, DeviceName,
                         ::testing::Values(L"NUL", L"nul", L"nul.txt", L"sub/NUL", L"a/NUL.png",
                                           L"NUL/x.txt", L"sub\\aux", L"COM1", L"com9.log", L"LPT1",
                                           L"lpt5.x.y", L"CON", L"Con.", L"PRN...", L"AUX ",
                                           L"nul .txt", L"AuX. .png", L"COM\u00B9"));

TEST_F(NativeFileSystem, NamesThatOnlyResembleADeviceAreFiles) {
    CreateDirectoryW((folder_ / L"sub").c_str(), nullptr);
    // Near misses: COM0 and COM10 lack a single digit from 1 to 9, LPT has none, and in ".nul" and
    // "a.nul" the device word stands only after the dot.
    for (const wchar_t* path : {L"NULL", L"nul_x.txt", L"CONSOLE.txt", L"COM10", L"COM0", L"LPT",
                                L"xaux", L".nul", L"sub/con2", L"a.nul"}) {
        EXPECT_NE(Open(path, AccessWrite), nullptr) << testing::PrintToString(path);
        EXPECT_TRUE(fs_.IsFile(path)) << testing::PrintToString(path);
    }
}

TEST_F(NativeFileSystem, AStreamWithoutTransferBitsSeeksButMovesNoBytes) {
    Put(folder_ / L"f", Hundred());
    // Neither value allows a transfer, but the file still opens. With 4 the stream starts at the
    // end, hence position 100.
    for (uint32_t access : {0u, 4u}) {
        auto stream = Open(L"f", access);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->Tell(), access == 4 ? 100 : 0);
        char byte = 0;
        EXPECT_EQ(stream->Read(&byte, 1), 0u);
        EXPECT_EQ(stream->Write(&byte, 1), 0u);
        EXPECT_TRUE(stream->Seek(5, SeekBegin));
        EXPECT_EQ(stream->Tell(), 5);
        EXPECT_EQ(stream->GetSize(), 100);
    }
}

TEST_F(NativeFileSystem, SeekTakesSixtyFourBitOffsetsAndReportsARefusal) {
    Put(folder_ / L"f", Hundred());
    auto stream = Open(L"f", AccessRead);
    // Cut to 32 bits this would be 10. It also lies far past the 100 bytes of the file, and
    // seeking there is allowed.
    const int64_t beyond = (int64_t(1) << 32) + 10;
    EXPECT_TRUE(stream->Seek(beyond, SeekBegin));
    EXPECT_EQ(stream->Tell(), beyond) << "not cut to the low 32 bits";
    EXPECT_TRUE(stream->Seek(20, SeekBegin));
    EXPECT_FALSE(stream->Seek(-1, SeekBegin));
    EXPECT_EQ(stream->Tell(), 20) << "a refused seek leaves the position and the stream usable";
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 20);
    // Unlike an archive entry's stream, this one refuses an unknown origin.
    EXPECT_FALSE(stream->Seek(0, 3));
}

TEST_F(NativeFileSystem, GetSizeLeavesThePositionWhereItWas) {
    Put(folder_ / L"f", Hundred());
    auto reading = Open(L"f", AccessRead);
    char buffer[40];
    EXPECT_EQ(reading->Read(buffer, 40), 40u);
    EXPECT_EQ(reading->GetSize(), 100);
    // Byte 40 comes next only if GetSize returned to where the first read stopped.
    EXPECT_EQ(reading->Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 40);

    // An appending handle that asks its size still writes at the end.
    {
        auto appending = Open(L"f", AccessRead | AccessWrite | AccessAtEnd);
        EXPECT_EQ(appending->GetSize(), 100);
        EXPECT_EQ(appending->Write("xyz", 3), 3u);
    }
    // Read after the block above has closed the stream, so the three bytes are sure to be in the
    // file.
    EXPECT_EQ(ReadWholeFile(folder_ / L"f"), Hundred() + "xyz");
}

TEST_F(NativeFileSystem, ReadAndWriteReportTheirBytes) {
    {
        // The inner block closes the stream, which brings its buffered bytes into the file before
        // it is opened again.
        auto writing = Open(L"w", AccessWrite);
        EXPECT_EQ(writing->Write("0123456789", 10), 10u) << "also while still buffered";
        EXPECT_EQ(writing->Tell(), 10);
    }
    // Opening for both keeps the ten bytes, where AccessWrite alone would have dropped them.
    auto both = Open(L"w", AccessRead | AccessWrite);
    char buffer[20] = {};
    EXPECT_EQ(both->Read(buffer, 20), 10u);
    EXPECT_TRUE(both->Seek(0, SeekBegin)) << "reaching the end leaves the stream usable";
    EXPECT_EQ(both->Write("ab", 2), 2u);
    EXPECT_TRUE(both->Seek(0, SeekBegin));
    EXPECT_EQ(both->Read(buffer, 20), 10u);
    // The write replaced the first two bytes in place; the other eight are still there.
    EXPECT_EQ(std::string(buffer, 10), "ab23456789");
    EXPECT_EQ(both->Name(), fs_.Root() + L"w");
}

TEST(NativeStream, ConstructionFailureNamesThePath) {
    try {
        // The constructor throws when the file cannot be opened, whereas Open on the file system
        // answers a missing file with null.
        Nollen::OSNativeStreamInstance stream(L"Z:\\no\\such\\folder\\f", AccessRead);
        FAIL();
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "cause: can not open fileZ:\\no\\such\\folder\\f");
    }
}

} // namespace
