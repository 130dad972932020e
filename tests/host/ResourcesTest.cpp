// The program's resources as the system and the engine's SetMouseCursor find them.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Maps the program as a data file for each test, so its resources can be read without running any
// of its code.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        program = LoadLibraryExW(L"Morrowlit.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, program);
    }
    void TearDown() override { FreeLibrary(program); }

    // Returns a copy, so the bytes outlive the module; a resource that is not found gives an empty
    // vector, which the callers' size checks turn into a failure.
    std::vector<uint8_t> Resource(const wchar_t* type, int id) {
        HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(id), type);
        if (!found)
            return {};
        const uint8_t* data =
            static_cast<const uint8_t*>(LockResource(LoadResource(program, found)));
        return std::vector<uint8_t>(data, data + SizeofResource(program, found));
    }
    // Reads a little-endian 16-bit value: bytes 18 00 (hex) give 24. It checks no bounds, so
    // callers assert the size first.
    static int Word(const std::vector<uint8_t>& bytes, size_t at) {
        return bytes[at] | bytes[at + 1] << 8;
    }

    HMODULE program = nullptr;
};

TEST_F(ProgramResources, IconGroupHoldsThreeSizesOfTrueColour) {
    const std::vector<uint8_t> group = Resource(RT_GROUP_ICON, 101);
    ASSERT_GE(group.size(), 6u);
    ASSERT_EQ(3, Word(group, 4));
    // A group is a 6-byte header, with the count at offset 4, then 14 bytes per entry: 48 bytes
    // for three.
    ASSERT_EQ(6u + 3 * 14, group.size());
    for (int i = 0; i < 3; ++i) {
        const size_t entry = 6 + 14 * i;
        EXPECT_EQ(16 * (i + 1), group[entry]);
        EXPECT_EQ(16 * (i + 1), group[entry + 1]);
        EXPECT_EQ(24, Word(group, entry + 6));
        // The entry's last word is the identifier of the separate resource that holds the image.
        EXPECT_FALSE(Resource(RT_ICON, Word(group, entry + 12)).empty());
    }
}

TEST_F(ProgramResources, CursorGroupHoldsThreeDepthsWithTheHotSpotAtTheCorner) {
    const std::vector<uint8_t> group = Resource(RT_GROUP_CURSOR, 102);
    ASSERT_GE(group.size(), 6u);
    ASSERT_EQ(3, Word(group, 4));
    const int depths[] = {1, 8, 24};
    for (int i = 0; i < 3; ++i) {
        const size_t entry = 6 + 14 * i;
        // Cursor entries store the width as a word, where icon entries use single bytes for width
        // and height.
        EXPECT_EQ(32, Word(group, entry));
        EXPECT_EQ(depths[i], Word(group, entry + 6));
        const std::vector<uint8_t> cursor = Resource(RT_CURSOR, Word(group, entry + 12));
        // Two hot spot words come before the 40-byte bitmap header, so the header's width, at its
        // offset 4, lies at 8.
        ASSERT_GE(cursor.size(), 4u + 40);
        EXPECT_EQ(0, Word(cursor, 0));
        EXPECT_EQ(0, Word(cursor, 2));
        EXPECT_EQ(32, Word(cursor, 4 + 4));
    }
    // The engine loads it by identifier from the program's module.
    HCURSOR loaded = static_cast<HCURSOR>(
        LoadImageW(program, MAKEINTRESOURCEW(102), IMAGE_CURSOR, 0, 0, LR_SHARED));
    // LR_SHARED leaves the handle to the system, so it is not destroyed here.
    EXPECT_NE(nullptr, loaded);
}

TEST_F(ProgramResources, VersionIsTwoZeroZeroEight) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(L"Morrowlit.exe", &ignored);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(L"Morrowlit.exe", 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned points into info, which must stay alive while the fields are read.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half packs two 16-bit parts, high word first: 0x00020000 is 2.0 and 0x00000008 is 0.8,
    // together 2.0.0.8.
    EXPECT_EQ(0x00020000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000008u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00020000u, fixed->dwProductVersionMS);
    EXPECT_EQ(0x00000008u, fixed->dwProductVersionLS);
}

TEST_F(ProgramResources, ManifestAsksForTheInvokersLevel) {
    const std::vector<uint8_t> manifest = Resource(RT_MANIFEST, 1);
    // The search is on raw bytes, so the attribute's spelling and spacing must match exactly.
    const std::string text(manifest.begin(), manifest.end());
    EXPECT_NE(std::string::npos, text.find("requestedExecutionLevel level=\"asInvoker\""));
}

} // namespace
