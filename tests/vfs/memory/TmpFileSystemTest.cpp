// The in-memory tree: lookups, listing, creation, removal and what Open makes.
#include "base/Exceptions.h"
#include "memory/TmpFileSystemInstance.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Nollen::StreamInstance;
using Nollen::TmpFileSystemInstance;

// The prefixes record which callback was used, so one list checks both the kind and the order of
// the children.
struct Listing : Nollen::FileSystemIterationCallback {
    void OnFile(const std::wstring& name) override { names.push_back(L"f:" + name); }
    void OnDirectory(const std::wstring& name) override { names.push_back(L"d:" + name); }
    std::vector<std::wstring> names;
};

// The caller owns the stream that Open returns. Where a test drops the result, the stream is
// deleted at once but the file it made stays in the tree.
std::unique_ptr<StreamInstance> Open(TmpFileSystemInstance& fs, const wchar_t* path,
                                     uint32_t access) {
    return std::unique_ptr<StreamInstance>(fs.Open(path, access));
}

TEST(TmpFileSystem, WriteAloneMakesANewFileOnlyOnce) {
    TmpFileSystemInstance fs;
    auto created = Open(fs, L"x", AccessWrite);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Write("abc", 3), 3u);
    // Write access without read means "make a new file", so an existing name gives null and keeps
    // its three bytes.
    EXPECT_EQ(Open(fs, L"x", AccessWrite), nullptr) << "nothing is truncated";
    auto both = Open(fs, L"x", AccessRead | AccessWrite);
    ASSERT_NE(both, nullptr);
    // Adding read access opens the existing file, at position 0 unless AccessAtEnd moves it to the
    // end, here 3.
    EXPECT_EQ(both->Tell(), 0);
    auto atEnd = Open(fs, L"x", AccessRead | AccessWrite | AccessAtEnd);
    EXPECT_EQ(atEnd->Tell(), 3);
    EXPECT_EQ(Open(fs, L"missing", AccessRead), nullptr);
}

TEST(TmpFileSystem, OpenRefusesMissingParentsFileParentsAndDirectories) {
    TmpFileSystemInstance fs;
    EXPECT_EQ(Open(fs, L"d/x", AccessWrite), nullptr);
    // This makes d a file, so the next Open fails because its parent is no directory, where the
    // first failed because the parent was missing.
    Open(fs, L"d", AccessWrite);
    EXPECT_EQ(Open(fs, L"d/x", AccessWrite), nullptr);
    fs.CreateDirectory(L"dir");
    // A directory is refused whatever the access value; the failing value is printed with the
    // message.
    for (uint32_t access : {0u, 1u, 2u, 3u, 5u, 7u})
        EXPECT_EQ(Open(fs, L"dir", access), nullptr) << access;
    EXPECT_NE(Open(fs, L"dir/", AccessWrite), nullptr) << "d/ names a file with an empty name";
}

TEST(TmpFileSystem, FindNodeTellsFilesFromDirectories) {
    TmpFileSystemInstance fs;
    fs.CreateDirectory(L"a");
    Open(fs, L"f", AccessWrite);
    // One trailing slash still finds the directory a, but after the file f it finds nothing, and
    // neither does a doubled slash.
    EXPECT_NE(fs.FindNode(L"a/"), nullptr);
    EXPECT_EQ(fs.FindNode(L"f/"), nullptr);
    EXPECT_EQ(fs.FindNode(L"f/x"), nullptr);
    EXPECT_EQ(fs.FindNode(L"a//"), nullptr);
    EXPECT_TRUE(fs.IsDirectory(L""));
    EXPECT_TRUE(fs.IsFile(L"f"));
    EXPECT_FALSE(fs.IsDirectory(L"f"));
}

TEST(TmpFileSystem, ListsChildrenInCodeUnitOrderCaseSensitively) {
    TmpFileSystemInstance fs;
    Open(fs, L"a", AccessWrite);
    Open(fs, L"A", AccessWrite);
    fs.CreateDirectory(L"B");
    Listing listing;
    EXPECT_EQ(fs.Iterate(L"", &listing), 3u);
    // The code units are A = 0x41, B = 0x42 and a = 0x61, so the directory lands between the two
    // files instead of being grouped apart.
    EXPECT_EQ(listing.names, (std::vector<std::wstring>{L"f:A", L"d:B", L"f:a"}));
    Listing none;
    // Listing a file reports no names and raises nothing, while a missing path raises.
    fs.Iterate(L"a", &none);
    EXPECT_TRUE(none.names.empty());
    EXPECT_THROW(fs.Iterate(L"missing/", &none), IOException);
}

TEST(TmpFileSystem, CreateDirectoryIsOneLevelAndQuietOnExistingNames) {
    TmpFileSystemInstance fs;
    try {
        // The parent a does not exist yet, so nothing is made. The same call succeeds further
        // down, once a is there.
        fs.CreateDirectory(L"a/b/");
        FAIL();
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "cause: no such file or directory");
    }
    fs.CreateDirectory(L"a");
    fs.CreateDirectory(L"a/b/");
    EXPECT_TRUE(fs.IsDirectory(L"a/b"));
    Open(fs, L"a/f", AccessWrite);
    // The name is taken by a file: the call stays quiet and the file is not replaced, so a quiet
    // return does not prove that a directory exists.
    fs.CreateDirectory(L"a/f");
    EXPECT_TRUE(fs.IsFile(L"a/f"));
    fs.CreateDirectory(L"");
    EXPECT_TRUE(fs.IsDirectory(L"/")) << "the empty name at the root";
}

TEST(TmpFileSystem, RemovalRespectsRecursionAndKeepsTheRootUsable) {
    TmpFileSystemInstance fs;
    fs.CreateDirectory(L"a");
    Open(fs, L"a/f", AccessWrite);
    // Without recursion a directory that still has children is left alone, with no error to tell
    // the caller.
    fs.RemoveDirectory(L"a", false);
    EXPECT_TRUE(fs.IsFile(L"a/f"));
    fs.RemoveFile(L"a/missing");
    fs.RemoveFile(L"a/f");
    EXPECT_FALSE(fs.IsFile(L"a/f"));
    Open(fs, L"a/g", AccessWrite);
    fs.RemoveDirectory(L"a", true);
    EXPECT_FALSE(fs.IsDirectory(L"a"));
    Open(fs, L"h", AccessWrite);
    // The empty path is the root. The same rule keeps h here, and the recursive call below empties
    // the root but leaves it able to take new files.
    fs.RemoveDirectory(L"", false);
    EXPECT_TRUE(fs.IsFile(L"h"));
    fs.RemoveDirectory(L"", true);
    EXPECT_FALSE(fs.IsFile(L"h"));
    EXPECT_NE(Open(fs, L"new", AccessWrite), nullptr);
}

} // namespace
