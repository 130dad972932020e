// The archive's header and index. Every length, name start, offset and size is checked in
// 64-bit arithmetic against what the file holds before it is used.
#include "mur/MURFileSystem.h"

#include "BrackwenError.h"
#include "mur/Varint.h"

#include <algorithm>
#include <cstring>

namespace mur {

namespace {
constexpr uint32_t HeaderSize = 16;
// A number carries at most 31 bits, and five groups of 7 bits cover 35, so five bytes are enough
// for a length.
constexpr uint32_t LengthFieldSize = 5;
// The 16 header bytes plus the 4 bytes of the record block's length.
constexpr uint32_t PlainIndexStart = 20;
// No path can name a longer entry. A damaged name start makes a name run to the end of the
// names: dropping such names bounds what one archive holds to this much per entry.
constexpr uint64_t LongestName = 260;

// What the reader met, in the order it reads.
struct IndexDamage {
    const wchar_t* problem = nullptr;
    // The first problem is kept, because later ones may be mere consequences of it.
    void Note(const wchar_t* what) {
        if (!problem)
            problem = what;
    }
};

uint32_t ReadLittle32(const uint8_t* bytes) {
    // The top byte is made unsigned before the shift: as a signed int, a value of 0x80 or more
    // would not fit after moving up 24 bits.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Reads exactly count bytes or reports false.
bool ReadAll(Nollen::StreamInstance& stream, uint8_t* buffer, uint64_t count) {
    // A stream may deliver less than asked, so the loop goes on until count is used up. Steps of
    // at most 1 GiB keep each request within 32 bits, and a count of 0 succeeds without touching
    // the stream.
    while (count > 0) {
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(count, 1u << 30));
        const uint32_t got = stream.Read(buffer, step);
        if (got == 0)
            return false;
        buffer += got;
        count -= got;
    }
    return true;
}

// The bytes of an entry lie inside the file and are addressable with 32 bits.
bool EntryFits(uint64_t absolute, uint64_t size, uint64_t fileSize) {
    // With a file of 1000 bytes, an entry at 900 may have 100 bytes but not 101. An empty entry at
    // exactly 1000 still fits.
    return absolute <= UINT32_MAX && absolute + size <= fileSize;
}

// Reads the layout of versions 1 and 2: a length, a block of number triples, a second length, a
// block of name units, then the data. Damage to the blocks themselves gives an empty result, while
// a bad entry is dropped alone. total is set as soon as the triples are counted, so the report can
// say how many were lost.
std::vector<IndexEntry> ReadEncodedIndex(Nollen::StreamInstance& stream, uint64_t fileSize,
                                         IndexDamage& damage, uint32_t& total) {
    std::vector<IndexEntry> none;
    const uint64_t firstField = HeaderSize;
    // A short archive may hold fewer than five bytes after the header: read what is there.
    uint8_t field[LengthFieldSize] = {};
    // The comparison guards the unsigned subtraction, which would wrap to a huge number in a file
    // shorter than the header.
    uint32_t available = static_cast<uint32_t>(
        std::min<uint64_t>(LengthFieldSize, fileSize > firstField ? fileSize - firstField : 0));
    if (available == 0 || !ReadAll(stream, field, available)) {
        damage.Note(L"the entry block's length is missing");
        return none;
    }
    uint32_t entryLength = 0;
    const uint32_t k1 = DecodeVarint(field, available, entryLength);
    // NoLastByte is a huge number and not a length, so it has to be ruled out before k1 is added
    // to a position.
    if (k1 == 0 || k1 == NoLastByte) {
        damage.Note(L"the entry block's length is unterminated");
        return none;
    }
    const uint64_t entryStart = firstField + k1;
    // Checked before the allocation, so a damaged length cannot ask for more memory than the file
    // has bytes.
    if (entryStart + entryLength > fileSize) {
        damage.Note(L"the entry block runs past the end of the file");
        return none;
    }
    // The five bytes read for the length may include the start of the block. With k1 = 2 the
    // stream stands at 21 while the block begins at 18, so it has to go back.
    if (!stream.Seek(static_cast<int64_t>(entryStart), 0)) {
        damage.Note(L"the entry block cannot be reached");
        return none;
    }
    std::vector<uint8_t> block(entryLength);
    if (!ReadAll(stream, block.data(), entryLength)) {
        damage.Note(L"the entry block cannot be read");
        return none;
    }
    std::vector<uint32_t> numbers;
    // An unfinished number at the end is noted but not fatal: the whole numbers before it are used
    // if they still form triples.
    if (DecodeVarints(block.data(), entryLength, numbers) != entryLength)
        damage.Note(L"the entry block ends in an unterminated number");
    if (numbers.size() % 3 != 0) {
        damage.Note(L"the entry block does not hold whole entries");
        return none;
    }
    std::vector<IndexEntry> entries(numbers.size() / 3);
    total = static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The numbers 0, 100, 50, 7, 150, 20 make two entries: names from units 0 and 7, data
        // offsets 100 and 150, sizes 50 and 20.
        entries[i].nameStart = numbers[3 * i];
        entries[i].offset = numbers[3 * i + 1];
        entries[i].size = numbers[3 * i + 2];
    }

    // Reading the entry block left the stream exactly here, so no seek is needed.
    const uint64_t secondField = entryStart + entryLength;
    available = static_cast<uint32_t>(
        std::min<uint64_t>(LengthFieldSize, fileSize > secondField ? fileSize - secondField : 0));
    std::memset(field, 0, sizeof field);
    if (available == 0 || !ReadAll(stream, field, available)) {
        damage.Note(L"the names block's length is missing");
        return none;
    }
    uint32_t namesLength = 0;
    const uint32_t k2 = DecodeVarint(field, available, namesLength);
    if (k2 == 0 || k2 == NoLastByte) {
        damage.Note(L"the names block's length is unterminated");
        return none;
    }
    // The data begins right after the names, and the offsets in the index count from this point.
    const uint64_t base = secondField + k2 + namesLength;
    if (base > fileSize) {
        damage.Note(L"the names block runs past the end of the file");
        return none;
    }
    std::vector<uint8_t> names(namesLength);
    // Instead of seeking back, the name bytes that came along with the length are reused. With k2
    // = 1 and five bytes read, four are at hand; a names block of 3 bytes then needs no further
    // read.
    const uint32_t already = std::min(namesLength, available - k2);
    std::memcpy(names.data(), field + k2, already);
    if (!ReadAll(stream, names.data() + already, namesLength - already)) {
        damage.Note(L"the names block cannot be read");
        return none;
    }
    std::vector<uint32_t> units;
    if (DecodeVarints(names.data(), namesLength, units) != namesLength)
        damage.Note(L"the names block ends in an unterminated number");
    std::wstring text;
    text.reserve(units.size() + 1);
    for (uint32_t unit : units)
        text.push_back(static_cast<wchar_t>(unit & 0xFFFF));
    // The added 0 gives the last name an end even if the block does not bring one;
    // CompareArchiveNames stops at the first 0.
    text.push_back(L'\0');

    std::vector<IndexEntry> whole;
    whole.reserve(entries.size());
    uint64_t nextStart = text.size();
    // A name has no stored length: it ends where the next entry's name starts, so the entries are
    // walked backwards. Starts 0, 6 and 11 in a text of 16 units give lengths 5, 5 and 6, last to
    // first.
    for (size_t i = entries.size(); i-- > 0;) {
        IndexEntry& entry = entries[i];
        const uint64_t start = entry.nameStart;
        const uint64_t following = nextStart;
        // Updated before any check can skip the entry, so a dropped entry still marks the end of
        // the name before it.
        nextStart = start;
        // A start equal to the text's size passes, and substr accepts it and gives an empty name.
        if (start > text.size()) {
            damage.Note(L"a name starts past the end of the names");
            continue;
        }
        if (following < start)
            damage.Note(L"the name starts are out of order");
        // Without a usable next start, the name runs to the end of the text: start 6 followed by 2
        // in 16 units gives 10.
        const uint64_t count = (following < start || following > text.size()) ? text.size() - start
                                                                              : following - start;
        if (count > LongestName) {
            damage.Note(L"a name is longer than a path can be");
            continue;
        }
        // The sum is formed in 64 bits and stored in the 32-bit field after EntryFits has
        // confirmed that it fits.
        const uint64_t absolute = base + entry.offset;
        if (!EntryFits(absolute, entry.size, fileSize)) {
            damage.Note(L"an entry runs past the end of the file");
            continue;
        }
        entry.name = text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
        entry.offset = static_cast<uint32_t>(absolute);
        whole.push_back(std::move(entry));
    }
    // The backward walk collected the entries in reverse, so this brings back the order of the
    // index.
    std::reverse(whole.begin(), whole.end());
    return whole;
}

// Reads the layout used for every other version number. The stream must stand right after the
// header. Each record is a name in little-endian 16-bit units ended by 0, then four bytes of
// offset and four of size, so the name "ab" makes a record of 6 + 8 = 14 bytes.
std::vector<IndexEntry> ReadPlainIndex(Nollen::StreamInstance& stream, uint64_t fileSize,
                                       IndexDamage& damage, uint32_t& total) {
    std::vector<IndexEntry> entries;
    uint8_t field[4];
    if (!ReadAll(stream, field, sizeof field)) {
        damage.Note(L"the record block's length is missing");
        return entries;
    }
    const uint32_t length = ReadLittle32(field);
    if (PlainIndexStart + static_cast<uint64_t>(length) > fileSize) {
        damage.Note(L"the record block runs past the end of the file");
        return entries;
    }
    std::vector<uint8_t> block(length);
    if (!ReadAll(stream, block.data(), length)) {
        damage.Note(L"the record block cannot be read");
        return entries;
    }
    const uint64_t base = PlainIndexStart + static_cast<uint64_t>(length);
    uint64_t cursor = 0;
    while (cursor < length) {
        // Counted when a record begins, so one that breaks off or is dropped still shows in the
        // total.
        ++total;
        std::wstring name;
        bool terminated = false;
        while (cursor + 2 <= length) {
            const wchar_t unit = static_cast<wchar_t>(block[cursor] | (block[cursor + 1] << 8));
            cursor += 2;
            if (unit == 0) {
                terminated = true;
                break;
            }
            name.push_back(unit);
        }
        // Reading stops here, because the start of the next record cannot be told from a broken
        // one.
        if (!terminated || cursor + 8 > length) {
            damage.Note(L"a record does not fit in the record block");
            break;
        }
        IndexEntry entry;
        entry.name = name;
        const uint64_t absolute = base + ReadLittle32(&block[cursor]);
        entry.size = ReadLittle32(&block[cursor + 4]);
        // The cursor moves on before the range check, so skipping a bad entry continues at the
        // next record.
        cursor += 8;
        if (!EntryFits(absolute, entry.size, fileSize)) {
            damage.Note(L"an entry runs past the end of the file");
            continue;
        }
        entry.offset = static_cast<uint32_t>(absolute);
        entries.push_back(std::move(entry));
    }
    return entries;
}
} // namespace

void MURFileSystem::ReadIndex(Nollen::StreamInstance& stream) {
    EnsureRoot();
    const int64_t size = stream.GetSize();
    const uint64_t fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    uint8_t header[HeaderSize];
    // A short header or a different signature returns before anything is changed: version_ and the
    // entries stay as they were.
    if (stream.Read(header, HeaderSize) != HeaderSize || std::memcmp(header, "MUR0", 4) != 0)
        return;
    version_ = static_cast<uint16_t>(header[8] | (header[9] << 8));

    IndexDamage damage;
    uint32_t total = 0;
    std::vector<IndexEntry> entries = (version_ == 1 || version_ == 2)
                                          ? ReadEncodedIndex(stream, fileSize, damage, total)
                                          : ReadPlainIndex(stream, fileSize, damage, total);
    if (damage.problem)
        ThrowErrorMessage(L"mur::MURFileSystem::ReadIndex",
                          L"the index of the archive '%s' is damaged (%s): %u of %u entries kept",
                          name_.c_str(), damage.problem, static_cast<unsigned>(entries.size()),
                          static_cast<unsigned>(total));

    // Entries are added to those already present, and the sort then covers old and new together.
    std::vector<IndexEntry>& root = *root_->entries;
    for (IndexEntry& entry : entries)
        root.push_back(std::move(entry));
    // Lookups need exactly this order. The sort is not stable, so the order among equal names is
    // unspecified. Nodes already made keep their addresses, since the entries hold them by
    // pointer.
    std::sort(root.begin(), root.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return CompareArchiveNames(a.name, b.name) < 0;
    });
}

} // namespace mur
