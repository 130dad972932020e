// Damaged archives: a table of broken indexes, every truncation and seeded byte flips. Nothing
// may be read from outside the file, and every entry kept must read back whole.
#include "ArchiveBytes.h"
#include "BrackwenError.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using murtest::Damage;
using murtest::Entry;

// The catcher is a plain function with no room for state, so the messages go to a variable at file
// level that SetUp clears before each test.
std::vector<std::wstring> reports;
int BRACKWEN_CALL Recording(const wchar_t*, const wchar_t* message) {
    reports.push_back(message);
    return 0;
}

class Reporting : public ::testing::Test {
protected:
    void SetUp() override {
        // The catcher is a global setting, so the one found here is put back in TearDown and later
        // tests report as before.
        previous_ = GetErrorCatcher();
        SetErrorCatcher(&Recording);
        reports.clear();
    }
    void TearDown() override { SetErrorCatcher(previous_); }
    ErrorCatcher previous_ = nullptr;
};

// The data adds up to 40 + 0 + 9 = 49 bytes, a sum that the truncation test relies on. The empty
// entry is there because it has a position in the file but needs no bytes.
const std::vector<Entry>& Sample() {
    static const std::vector<Entry> entries = {{L"bg.png", murtest::Pattern(40, 1)},
                                               {L"empty", {}},
                                               {L"Voice.ogg", murtest::Pattern(9, 2)}};
    return entries;
}

// 2,000 entries whose every other name start points back to 0: each such name would run to
// the end of the names.
const std::vector<Entry>& AlternatingStarts() {
    // Built on first use, so the parameter table below can call this while the program is still
    // starting up.
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> made;
        for (int i = 0; i < 2000; ++i) {
            wchar_t name[8];
            // A name such as n0042 takes five units and the closing 0, which fits the eight
            // available.
            swprintf(name, 8, L"n%04d", i);
            made.push_back({name, {static_cast<uint8_t>(i)}});
        }
        return made;
    }();
    return entries;
}

// An odd entry now starts at 0 and ends where the next one begins. With five units a name, entry
// 51 spans 52 x 5 = 260 units and entry 53 would span 270. The even entries before them have a
// next start that lies behind their own, so they run to the end of the names.
Damage EveryOddStartAtZero() {
    Damage damage;
    for (size_t i = 1; i < AlternatingStarts().size(); i += 2)
        damage.nameStarts[i] = 0;
    return damage;
}

// Every entry kept lies inside the file and reads back the file's bytes there; one that keeps a
// name of the sample also keeps that entry's data, unless the index moved the data area.
void ExpectWholeEntries(const std::vector<uint8_t>& bytes, mur::MURFileSystem& archive,
                        bool dataAreaKept = true, const std::vector<Entry>& written = Sample()) {
    // Version 2 is the one whose data is stored scrambled, so both the expected bytes and the
    // reading stream depend on this.
    const bool scrambled = archive.Version() == 2;
    for (const mur::IndexEntry& entry : *archive.Root()->entries) {
        // The sum is made in 64 bits because in 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and
        // pass. It has to hold before the iterators below are formed, hence the assertion that
        // stops here.
        ASSERT_LE(uint64_t(entry.offset) + entry.size, bytes.size());
        std::vector<uint8_t> stored(bytes.begin() + entry.offset,
                                    bytes.begin() + entry.offset + entry.size);
        // Scrambling the stored bytes from position 0 gives the plain data, which is what the
        // stream has to deliver.
        if (scrambled)
            murtest::Scramble(stored.data(), stored.size(), 0);
        const std::vector<uint8_t> read = ReadEntry(bytes, entry, scrambled);
        EXPECT_EQ(read, stored);
        if (!dataAreaKept)
            continue;
        for (const Entry& original : written) {
            // The last stored name can carry a 0 unit at its end, so the names are compared up to
            // the first 0.
            if (original.name == Shown(entry.name)) {
                EXPECT_EQ(read, original.data) << testing::PrintToString(original.name);
            }
        }
    }
}

struct BadCase {
    const char* label;
    uint16_t version;
    Damage damage;
    // How many entries must survive. Damage to one entry should cost that entry alone, while a
    // block length that cannot be right costs all of them.
    size_t kept;
    // Reported does not mean that something was lost: name starts out of order and an unterminated
    // last name unit both keep all three entries and still report.
    bool reported;
    // False where a wrong block length shifts the start of the data. Entries may then lie whole
    // inside the file and yet hold other bytes than the sample's.
    bool dataAreaKept = true;
    // A function instead of the list itself, so each row stays small and the entries are built
    // when they are asked for.
    const std::vector<Entry>& (*entries)() = Sample;
    // What the kept names may hold together, in UTF-16 units; 0 for no bound.
    size_t nameUnitsAtMost = 0;
};

// The test library picks this up for its messages; without it a failing row would be shown as raw
// bytes.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.label;
}

// Starts from an undamaged description and applies one change, so a row states just what it
// breaks. The lambdas capture nothing, which lets them turn into the plain function pointer taken
// here.
Damage With(void (*change)(Damage&)) {
    Damage damage;
    change(damage);
    return damage;
}

class BrokenIndex : public Reporting, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BrokenIndex, KeepsOnlyWholeEntriesAndNamesTheArchive) {
    const BadCase& c = GetParam();
    const std::vector<uint8_t> bytes = murtest::WriteArchive(c.version, c.entries(), c.damage);
    auto archive = ReadArchive(bytes, L"broken.mur");
    EXPECT_EQ(archive->Root()->entries->size(), c.kept);
    ExpectWholeEntries(bytes, *archive, c.dataAreaKept, c.entries());
    if (c.nameUnitsAtMost) {
        // Capacity is summed and not length, since the bound is about the memory held: a short
        // name that keeps a large buffer counts in full.
        size_t units = 0;
        for (const mur::IndexEntry& entry : *archive->Root()->entries)
            units += entry.name.capacity();
        EXPECT_LE(units, c.nameUnitsAtMost);
    }
    if (c.reported) {
        // One report for the whole archive, however many entries are bad, and it has to name the
        // archive in quotes.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(L"'broken.mur'"), std::wstring::npos);
    } else {
        EXPECT_TRUE(reports.empty());
    }
}

// Many rows sit just on the edge. A size of 10 for Voice.ogg, whose 9 bytes end the file, is one
// byte too many, so two entries stay. A record block length of 50 still covers two whole records
// and cuts the third. The largest values test the arithmetic: a start added to 0x7FFFFFF0 +
// 0x7FFFFFF0 = 0xFFFFFFE0 can pass 32 bits and come out small.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenIndex,
    ::testing::Values(
        BadCase{"intact v1", 1, Damage(), 3, false}, BadCase{"intact v2", 2, Damage(), 3, false},
        BadCase{"intact plain", 3, Damage(), 3, false},
        BadCase{"plain read for 0x0102", 0x0102, Damage(), 3, false},
        BadCase{"non-minimal numbers", 1, With([](Damage& d) { d.nonMinimal = true; }), 3, false},
        BadCase{"entry block too long", 1,
                With([](Damage& d) { d.overrideEntryLength = true, d.entryLength = 0x7FFFFFFF; }),
                0, true},
        BadCase{"entry block longer than the file", 1,
                With([](Damage& d) { d.overrideEntryLength = true, d.entryLength = 200; }), 0,
                true},
        BadCase{"names block too long", 2,
                With([](Damage& d) { d.overrideNamesLength = true, d.namesLength = 0x7FFFFFFF; }),
                0, true},
        BadCase{"record block too long", 3,
                With([](Damage& d) { d.overrideRecordLength = true, d.recordLength = 0x7FFFFFFF; }),
                0, true},
        BadCase{"record block length wraps", 3,
                With([](Damage& d) { d.overrideRecordLength = true, d.recordLength = 0xFFFFFFFF; }),
                0, true},
        BadCase{"record block cuts the last record", 3,
                With([](Damage& d) { d.overrideRecordLength = true, d.recordLength = 50; }), 2,
                true, false},
        BadCase{"unterminated entry length", 1,
                With([](Damage& d) { d.unterminatedEntryLength = true; }), 0, true},
        BadCase{"unterminated names length", 1,
                With([](Damage& d) { d.unterminatedNamesLength = true; }), 0, true},
        BadCase{"unterminated last entry number", 1,
                With([](Damage& d) { d.unterminatedEntryNumber = true; }), 0, true},
        BadCase{"unterminated last name unit", 1,
                With([](Damage& d) { d.unterminatedNameUnit = true; }), 3, true},
        BadCase{"name start past the end", 1, With([](Damage& d) { d.nameStarts[1] = 1000; }), 2,
                true},
        BadCase{"name starts out of order", 2, With([](Damage& d) { d.nameStarts[2] = 0; }), 3,
                true},
        BadCase{"offset past the end", 1, With([](Damage& d) { d.offsets[0] = 1u << 30; }), 2,
                true},
        BadCase{"size past the end", 2, With([](Damage& d) { d.sizes[2] = 10; }), 2, true},
        BadCase{"offset and size wrap", 1,
                With([](Damage& d) { d.offsets[0] = 0x7FFFFFF0, d.sizes[0] = 0x7FFFFFF0; }), 2,
                true},
        BadCase{"plain offset past the end", 3, With([](Damage& d) { d.offsets[2] = 0xFFFFFFF0; }),
                2, true},
        BadCase{"plain size past the end", 0, With([](Damage& d) { d.sizes[0] = 0xFFFFFFFF; }), 2,
                true},
        // Names longer than a path are dropped: what is kept stays within 260 units a name.
        BadCase{"alternating name starts", 1, EveryOddStartAtZero(), 52, true, true,
                AlternatingStarts, 52 * 270}));

TEST_F(Reporting, HeadersThatAreNoArchiveGiveAnEmptyArchiveQuietly) {
    std::vector<uint8_t> bytes = murtest::WriteArchive(1, Sample());
    // Ten bytes are too few for a header. The temporary archive lives until the end of the full
    // expression, so its entries can be looked at in one chain.
    EXPECT_TRUE(ReadArchive(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10))
                    ->Root()
                    ->entries->empty());
    // One changed byte at the front is enough for the file not to count as an archive. That is no
    // damage, so nothing is reported, unlike the broken indexes in the table.
    bytes[3] = '1';
    EXPECT_TRUE(ReadArchive(bytes)->Root()->entries->empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(Reporting, EmptyBlocksAreAnEmptyArchive) {
    for (uint16_t version : {1, 2, 3}) {
        // An index with nothing in it is valid, so it must not be taken for damage and reported.
        auto archive = ReadArchive(murtest::WriteArchive(version, {}));
        EXPECT_TRUE(archive->Root()->entries->empty()) << version;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(Reporting, NamesDifferingOnlyInCaseAreBothKept) {
    const std::vector<Entry> entries = {{L"a.png", {1}}, {L"A.PNG", {2}}};
    auto archive = ReadArchive(murtest::WriteArchive(1, entries));
    EXPECT_EQ(archive->Root()->entries->size(), 2u);
    // Either entry would match this spelling. The test asks that one is found and leaves open
    // which.
    ASSERT_NE(archive->Find(L"a.Png"), nullptr);
}

class Truncated : public Reporting, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(Truncated, AtEveryLengthKeepsTheEntriesThatAreStillWhole) {
    const uint16_t version = GetParam();
    const std::vector<uint8_t> whole = murtest::WriteArchive(version, Sample());
    // The data is the last part of the file and its 49 bytes are stored at their own length in
    // each version, so this is where the index ends.
    const size_t dataArea = whole.size() - 49;
    // The last round uses the full length, so the undamaged archive is checked by the same code.
    for (size_t length = 0; length <= whole.size(); ++length) {
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + length);
        auto archive = ReadArchive(bytes);
        ExpectWholeEntries(bytes, *archive);
        // Forty bytes into the data bg.png is whole, and the empty entry, which starts right
        // there, counts as well. One byte earlier both are gone, because the empty entry's offset
        // then lies past the end of the file.
        if (length >= dataArea) {
            // The index is whole: entries go only as the data they need goes.
            const size_t expected = length >= whole.size() ? 3 : length >= dataArea + 40 ? 2 : 0;
            EXPECT_EQ(archive->Root()->entries->size(), expected) << length;
        } else {
            // A cut anywhere inside the index leaves no entries at all, even if some records
            // before the cut were complete.
            EXPECT_TRUE(archive->Root()->entries->empty()) << length;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, Truncated, ::testing::Values(1, 2, 3));

class Flipped : public Reporting, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(Flipped, SeededByteFlipsReadNothingFromOutsideTheFile) {
    const uint16_t version = GetParam();
    const std::vector<uint8_t> whole = murtest::WriteArchive(version, Sample());
    // The generator gives the same sequence for the same seed on every platform, so a failing
    // round number can be repeated. Adding the version gives each one its own flips.
    std::mt19937 random(20261221u + version);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = whole;
        const int flips = 1 + static_cast<int>(random() % 3);
        // The mask runs from 1 to 255 and is never 0, so each flip changes its byte. Two flips can
        // still hit the same byte and cancel each other out.
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        // The reports are not checked here, because a flip in the data area leaves the index as it
        // was and gives no reason for one.
        auto archive = ReadArchive(bytes);
        for (const mur::IndexEntry& entry : *archive->Root()->entries) {
            // Stops before the iterators below would point outside the vector.
            ASSERT_LE(uint64_t(entry.offset) + entry.size, bytes.size()) << round;
            std::vector<uint8_t> expected(bytes.begin() + entry.offset,
                                          bytes.begin() + entry.offset + entry.size);
            // The version is taken from the archive and not from the parameter, since a flip may
            // have changed it in the header. For the same reason the expected bytes come from the
            // changed file and not from the sample.
            if (archive->Version() == 2)
                murtest::Scramble(expected.data(), expected.size(), 0);
            ASSERT_EQ(ReadEntry(bytes, entry, archive->Version() == 2), expected) << round;
        }
        // Every name lookup and listing stays inside the entries.
        archive->Iterate(L"", nullptr);
        // The names may be damaged, so the result of each lookup is ignored; what counts is that
        // the search runs to its end.
        for (const Entry& e : Sample())
            archive->Find(e.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, Flipped, ::testing::Values(1, 2, 3));

} // namespace
