// The path normaliser and the small path functions.
#include "base/Exceptions.h"
#include "mount/FileSystem.h"
#include "mount/PathFunctions.h"

#include <gtest/gtest.h>

namespace {

// Input and expected result as pointers to literals, which live as long as the program, so the
// rows can be copied freely.
struct PathCase {
    const wchar_t* path;
    const wchar_t* expected;
};

class Normalize : public ::testing::TestWithParam<PathCase> {};

TEST_P(Normalize, GivesTheTablesResult) {
    EXPECT_EQ(Nollen::FileSystem::NormalizePath(GetParam().path), GetParam().expected);
}

// A '..' takes away the one piece just before it, even if that piece is empty, a '.' or another
// '..'. In /a/b/../.. the second '..' takes the first, so a and b both stay; in /a//../b it takes
// the empty piece and a stays. With nothing before it, it simply disappears. A path that ends in
// '.' or '..' names a directory and keeps a final slash.
INSTANTIATE_TEST_SUITE_P(
    Table, Normalize,
    ::testing::Values(PathCase{L"", L"/"}, PathCase{L"a/b", L"/a/b"}, PathCase{L"a\\b", L"/a/b"},
                      PathCase{L"/a//b", L"/a/b"}, PathCase{L"//a", L"/a"},
                      PathCase{L"/a/./b", L"/a/b"}, PathCase{L"/a/b/", L"/a/b/"},
                      PathCase{L"/a/.", L"/a/"}, PathCase{L"/a/../b", L"/b"},
                      PathCase{L"/../b", L"/b"}, PathCase{L"/a/..", L"/"},
                      PathCase{L"/a/b/..", L"/a/"}, PathCase{L"/a/b/../..", L"/a/b/"},
                      PathCase{L"/a/../../b", L"/a/b"}, PathCase{L"/a/./../b", L"/a/b"},
                      PathCase{L"/a//../b", L"/a/b"}, PathCase{L"..\\..\\x", L"/x"},
                      PathCase{L"/boot/C:/w", L"/boot/C:/w"}));

// Shared by both splitting tests: the two parts are stem and extension in one, directory and name
// in the other.
struct SplitCase {
    const wchar_t* path;
    const wchar_t* first;
    const wchar_t* second;
};

class Extension : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Extension, SplitsAtTheLastDotOfTheName) {
    // The outputs start out filled, so a function that left one untouched instead of clearing it
    // would fail the rows that expect an empty part.
    std::wstring stem = L"old", extension = L"old";
    SplitExtension(GetParam().path, &stem, &extension);
    EXPECT_EQ(stem, GetParam().first);
    EXPECT_EQ(extension, GetParam().second);
}

// A dot counts only after the last slash, so dir.x/file has no extension. A name that is nothing
// but .mur is all extension and leaves an empty stem.
INSTANTIATE_TEST_SUITE_P(Cases, Extension,
                         ::testing::Values(SplitCase{L"bg.mur", L"bg", L".mur"},
                                           SplitCase{L"a.b.mur", L"a.b", L".mur"},
                                           SplitCase{L"dir.x/file", L"dir.x/file", L""},
                                           SplitCase{L".mur", L"", L".mur"},
                                           SplitCase{L"...mur", L"..", L".mur"},
                                           SplitCase{L"", L"", L""}));

class FileName : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FileName, SplitsAtTheLastSlash) {
    std::wstring directory = L"old", name = L"old";
    SplitFileName(GetParam().path, &directory, &name);
    EXPECT_EQ(directory, GetParam().first);
    EXPECT_EQ(name, GetParam().second);
}

// The slash at the split belongs to neither part. That is why /x and x give the same result, and a
// caller cannot tell from the parts whether there was a leading slash.
INSTANTIATE_TEST_SUITE_P(Cases, FileName,
                         ::testing::Values(SplitCase{L"/temp/a/b.txt", L"/temp/a", L"b.txt"},
                                           SplitCase{L"/x", L"", L"x"}, SplitCase{L"a/", L"a", L""},
                                           SplitCase{L"x", L"", L"x"}, SplitCase{L"", L"", L""}));

TEST(PathFunctions, RemoveTrailingSlashes) {
    for (const PathCase& c : {PathCase{L"//", L""}, PathCase{L"a/b//", L"a/b"}, PathCase{L"", L""},
                              PathCase{L"a", L"a"}, PathCase{L"/a", L"/a"}}) {
        // The function changes its argument in place, so it works on a copy and the row can still
        // be printed on failure.
        std::wstring path = c.path;
        RemoveTrailingSlashes(path);
        EXPECT_EQ(path, c.expected) << "from " << testing::PrintToString(std::wstring(c.path));
    }
}

TEST(PathFunctions, RaisersCarryTheirMessages) {
    try {
        ThrowNoSuchFile();
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "cause: no such file or directory");
    }
    try {
        ThrowFileSystemNotFound(L"x");
    } catch (const Nollen::FileSystemException& e) {
        EXPECT_STREQ(e.what(), "cause: could not find filesystem at path 'x'");
    }
}

} // namespace
