// The index reader on the examples of the format.
#include "ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

using murtest::Entry;

// The version goes into bytes 8 and 9, low byte first: 0x0102 is stored as 02 01. Zeros fill the
// header up to its 16 bytes, and the tests append the index after it.
std::vector<uint8_t> Header(uint16_t version) {
    std::vector<uint8_t> bytes = {'M', 'U', 'R', '0', 0, 0, 0, 0};
    bytes.push_back(static_cast<uint8_t>(version));
    bytes.push_back(static_cast<uint8_t>(version >> 8));
    bytes.resize(16, 0);
    return bytes;
}

TEST(Index, NamesRunFromTheirStartToTheNextStart) {
    // Six numbers: name starts 0 and 2; names block a b c d.
    std::vector<uint8_t> bytes = Header(1);
    // A number carries seven bits per byte above a low bit that marks its last byte. 0x0D gives 6,
    // the length of the entry block; its numbers are 0, 0, 2 and 2, 0, 0. 0x09 gives 4 for the
    // names, and 0xC3 gives 0x61, the letter a.
    const std::vector<uint8_t> index = {0x0D, 0x01, 0x01, 0x05, 0x05, 0x01, 0x01,
                                        0x09, 0xC3, 0xC5, 0xC7, 0xC9, 'x',  'y'};
    bytes.insert(bytes.end(), index.begin(), index.end());
    auto archive = ReadArchive(bytes);
    const auto& entries = *archive->Root()->entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, L"ab");
    // The length is passed explicitly because a plain literal would end at the 0 and compare as
    // two characters.
    EXPECT_EQ(entries[1].name, std::wstring(L"cd\0", 3)) << "the last name keeps the added 0";
    // Asked for in capitals though stored as "ab": lookup ignores case and returns the very node
    // the entry holds.
    mur::FileNode* first = archive->Find(L"AB");
    mur::FileNode* second = archive->Find(L"cd");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, entries[0].node.get());
    EXPECT_EQ(second, entries[1].node.get());
    // The data area starts after the names block, at 28.
    EXPECT_EQ(entries[0].offset, 28u);
    EXPECT_EQ(entries[0].size, 2u);
    EXPECT_EQ(ReadEntry(bytes, entries[0], false), (std::vector<uint8_t>{'x', 'y'}));
    EXPECT_EQ(archive->Version(), 1);
}

TEST(Index, OffsetsCountFromTheDataArea) {
    const std::vector<Entry> entries = {{L"first", murtest::Pattern(4, 1)},
                                        {L"second", murtest::Pattern(300, 2)}};
    for (uint16_t version : {1, 2, 3}) {
        const std::vector<uint8_t> bytes = murtest::WriteArchive(version, entries);
        auto archive = ReadArchive(bytes);
        const auto& read = *archive->Root()->entries;
        ASSERT_EQ(read.size(), 2u) << version;
        // The data area is the last part of the archive, so its start is the total size less the 4
        // + 300 data bytes.
        const uint32_t dataArea = static_cast<uint32_t>(bytes.size() - 304);
        EXPECT_EQ(read[0].offset, dataArea);
        EXPECT_EQ(read[1].offset, dataArea + 4);
        // Only version 2 asks for descrambling; versions 1 and 3 store the bytes as they are.
        EXPECT_EQ(ReadEntry(bytes, read[1], version == 2), entries[1].data);
    }
}

TEST(Index, AnEntryBlockOfSevenNumbersLeavesTheArchiveEmpty) {
    murtest::Damage damage;
    // Two entries take six numbers, three each. A seventh makes the block no multiple of three,
    // and then even the two complete entries are dropped.
    damage.extraEntryNumbers = {5};
    auto archive = ReadArchive(murtest::WriteArchive(1, {{L"a", {1, 2}}, {L"b", {3}}}, damage));
    EXPECT_TRUE(archive->Root()->entries->empty());
}

TEST(Index, PlainIndexOfNoRecordsIsEmpty) {
    std::vector<uint8_t> bytes = Header(3);
    // Four zero bytes after the 16-byte header are the whole index here.
    bytes.resize(20, 0);
    auto archive = ReadArchive(bytes);
    EXPECT_TRUE(archive->Root()->entries->empty());
    EXPECT_EQ(archive->Version(), 3);
}

// The low byte of this version is 2, yet the archive is not treated as version 2: the index is
// plain and the data is read without descrambling. The full 16-bit number decides.
TEST(Index, Version0x0102IsReadWithThePlainIndex) {
    const std::vector<Entry> entries = {{L"x.png", {9, 8, 7}}};
    const std::vector<uint8_t> bytes = murtest::WriteArchive(0x0102, entries);
    auto archive = ReadArchive(bytes);
    ASSERT_EQ(archive->Root()->entries->size(), 1u);
    const mur::IndexEntry& entry = archive->Root()->entries->front();
    EXPECT_EQ(entry.name, L"x.png");
    EXPECT_EQ(ReadEntry(bytes, entry, false), entries[0].data);
}

TEST(Index, FewerThanFiveBytesAfterTheHeaderGiveNoEntries) {
    std::vector<uint8_t> bytes = Header(1);
    // Both bytes are complete numbers, 3 and 0, so what empties the list is that only two bytes
    // follow the header.
    bytes.push_back(0x07);
    bytes.push_back(0x01);
    EXPECT_TRUE(ReadArchive(bytes)->Root()->entries->empty());
}

TEST(Index, AShortArchiveIsReadWithWhatItHolds) {
    // Names and data together are two bytes: the second length field has no five bytes.
    const std::vector<Entry> entries = {{L"a", {0x5A}}};
    const std::vector<uint8_t> bytes = murtest::WriteArchive(1, entries);
    // In order: header, length of the entry block, its three numbers, length of the names, one
    // name byte, one data byte.
    ASSERT_EQ(bytes.size(), 16u + 1 + 3 + 1 + 1 + 1);
    auto archive = ReadArchive(bytes);
    ASSERT_EQ(archive->Root()->entries->size(), 1u);
    EXPECT_EQ(ReadEntry(bytes, archive->Root()->entries->front(), false),
              std::vector<uint8_t>{0x5A});

    // An entry with neither name nor data still counts as one.
    const std::vector<uint8_t> empty = murtest::WriteArchive(2, {{L"", {}}});
    EXPECT_EQ(ReadArchive(empty)->Root()->entries->size(), 1u);
}

TEST(Index, NamesDifferingInCaseSortNextToEachOther) {
    // The underscore tells the folding apart: it sorts before lower-case letters but after
    // upper-case ones, which end at 0x5A.
    const std::vector<Entry> entries = {{L"b", {1}},  {L"A", {2}}, {L"a", {3}},
                                        {L"ab", {4}}, {L"B", {5}}, {L"_", {6}}};
    auto archive = ReadArchive(murtest::WriteArchive(1, entries));
    std::vector<std::wstring> folded;
    for (const auto& entry : *archive->Root()->entries) {
        std::wstring name = Shown(entry.name);
        // Folding before the comparison leaves open which of "A" and "a" comes first; only their
        // being neighbours is checked.
        for (wchar_t& unit : name)
            unit = static_cast<wchar_t>(towlower(unit));
        folded.push_back(name);
    }
    // '_' (0x5F) comes before every folded letter.
    EXPECT_EQ(folded, (std::vector<std::wstring>{L"_", L"a", L"a", L"ab", L"b", L"b"}));
    // Names that clash when folded do not make lookup fail. Which of the two nodes comes back is
    // not fixed here.
    EXPECT_NE(archive->Find(L"A"), nullptr);
    EXPECT_NE(archive->Find(L"aB"), nullptr);
}

TEST(Index, NonMinimalNumbersReadAsTheirValues) {
    murtest::Damage damage;
    damage.nonMinimal = true;
    // The size 200 needs two seven-bit groups even in its shortest form, so longer numbers are
    // covered as well as single-byte ones.
    const std::vector<Entry> entries = {{L"one", murtest::Pattern(200, 3)}, {L"two", {1}}};
    const std::vector<uint8_t> bytes = murtest::WriteArchive(2, entries, damage);
    auto archive = ReadArchive(bytes);
    ASSERT_EQ(archive->Root()->entries->size(), 2u);
    EXPECT_EQ(ReadEntry(bytes, archive->Root()->entries->front(), true), entries[0].data);
}

} // namespace
