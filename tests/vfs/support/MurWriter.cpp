/*
 * Builds MUR archives in memory, byte by byte, and writes test files to disk. WriteArchive passes
 * names and sizes to WriteIndex, appends the entry data behind the index and scrambles it for
 * version 2. WriteIndex chooses the layout by version and lets Damage replace single values on the
 * way out. Damage touches the index alone: the data is written whole, so a wrong size or offset
 * disagrees with what is really there.
 */
#include "MurWriter.h"

#include <cstdio>
#include <windows.h>

namespace murtest {

// The recurrence passes through all 1024 values of x before it repeats, so every byte value occurs
// four times in the table. The first step gives x = 196 and table[0] = 49.
std::array<uint8_t, 1024> ScrambleTable() {
    std::array<uint8_t, 1024> table;
    uint32_t x = 0x2A5;
    for (uint32_t i = 0; i < 1024; ++i) {
        x = (x * 0x2D + 0x1C3) & 0x3FF;
        table[i] = static_cast<uint8_t>(x >> 2);
    }
    return table;
}

// XOR undoes itself, so the same call also restores the data. At position 1023 the index wraps:
// (1023 + 1) % 1024 is 0.
void Scramble(uint8_t* data, size_t count, uint64_t entryPosition) {
    static const std::array<uint8_t, 1024> table = ScrambleTable();
    for (size_t i = 0; i < count; ++i)
        data[i] ^= table[(entryPosition + i + 1) % 1024];
}

// Seven bits per byte, highest group first, shifted up by one so that bit 0 can mark the last
// byte. 300 splits into 2 and 44 and becomes 0x04 0x59. Zero still takes one byte, 0x01, because
// the loop body runs before its test.
std::vector<uint8_t> EncodeNumber(uint32_t value, bool nonMinimal) {
    std::vector<uint8_t> groups;
    do {
        groups.insert(groups.begin(), static_cast<uint8_t>((value & 0x7F) << 1));
        value >>= 7;
    } while (value);
    if (nonMinimal)
        groups.insert(groups.begin(), 0);
    groups.back() |= 1;
    return groups;
}

namespace {
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
void Append32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// Returns the damaged value if entry i has one, else the true one.
template <typename T> T Pick(const std::map<size_t, T>& overrides, size_t i, T value) {
    const auto found = overrides.find(i);
    return found == overrides.end() ? value : found->second;
}
// Clears the end mark of the last byte, so a reader would carry on into whatever follows.
std::vector<uint8_t> Unterminated(std::vector<uint8_t> number) {
    number.back() &= 0xFE;
    return number;
}
} // namespace

std::vector<uint8_t> WriteIndex(uint16_t version, const std::vector<IndexRecord>& records,
                                const Damage& damage) {
    // The header is 16 bytes: the signature, four zeros, the version with its low byte first, then
    // zeros.
    std::vector<uint8_t> out = {'M', 'U', 'R', '0', 0, 0, 0, 0};
    out.push_back(static_cast<uint8_t>(version));
    out.push_back(static_cast<uint8_t>(version >> 8));
    out.resize(16, 0);

    // Each plain record is a zero-terminated name in 16-bit units, then offset and size as 32-bit
    // numbers. Of the damage, only offsets, sizes and the record length apply here.
    if (version != 1 && version != 2) {
        std::vector<uint8_t> block;
        uint32_t offset = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            for (wchar_t unit : records[i].name) {
                block.push_back(static_cast<uint8_t>(unit));
                block.push_back(static_cast<uint8_t>(unit >> 8));
            }
            block.push_back(0);
            block.push_back(0);
            Append32(block, Pick(damage.offsets, i, offset));
            Append32(block, Pick(damage.sizes, i, records[i].size));
            // Advances by the true size even when a damaged one was written, so the later offsets
            // stay right.
            offset += records[i].size;
        }
        Append32(out, damage.overrideRecordLength ? damage.recordLength
                                                  : static_cast<uint32_t>(block.size()));
        Append(out, block);
        return out;
    }

    std::vector<uint8_t> entryBlock, namesBlock;
    uint32_t offset = 0, nameStart = 0;
    std::vector<uint32_t> numbers;
    // Three numbers per entry: name start in units, data offset, size. "ab" with 3 bytes and "c"
    // with 5 give 0, 0, 3, 2, 3, 5.
    for (size_t i = 0; i < records.size(); ++i) {
        numbers.push_back(Pick(damage.nameStarts, i, nameStart));
        numbers.push_back(Pick(damage.offsets, i, offset));
        numbers.push_back(Pick(damage.sizes, i, records[i].size));
        nameStart += static_cast<uint32_t>(records[i].name.size());
        offset += records[i].size;
    }
    numbers.insert(numbers.end(), damage.extraEntryNumbers.begin(), damage.extraEntryNumbers.end());
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::vector<uint8_t> number = EncodeNumber(numbers[i], damage.nonMinimal);
        if (damage.unterminatedEntryNumber && i + 1 == numbers.size())
            number = Unterminated(number);
        Append(entryBlock, number);
    }
    // The names run together without separators, so the name starts alone show where each one
    // begins.
    std::vector<wchar_t> units;
    for (const IndexRecord& record : records)
        units.insert(units.end(), record.name.begin(), record.name.end());
    for (size_t i = 0; i < units.size(); ++i) {
        std::vector<uint8_t> number =
            EncodeNumber(static_cast<uint16_t>(units[i]), damage.nonMinimal);
        if (damage.unterminatedNameUnit && i + 1 == units.size())
            number = Unterminated(number);
        Append(namesBlock, number);
    }

    // Both block lengths count encoded bytes, not numbers or characters.
    std::vector<uint8_t> length = EncodeNumber(
        damage.overrideEntryLength ? damage.entryLength : static_cast<uint32_t>(entryBlock.size()),
        damage.nonMinimal);
    Append(out, damage.unterminatedEntryLength ? Unterminated(length) : length);
    Append(out, entryBlock);
    length = EncodeNumber(damage.overrideNamesLength ? damage.namesLength
                                                     : static_cast<uint32_t>(namesBlock.size()),
                          damage.nonMinimal);
    Append(out, damage.unterminatedNamesLength ? Unterminated(length) : length);
    Append(out, namesBlock);
    return out;
}

std::vector<uint8_t> WriteArchive(uint16_t version, const std::vector<Entry>& entries,
                                  const Damage& damage) {
    std::vector<IndexRecord> records;
    for (const Entry& entry : entries)
        records.push_back({entry.name, static_cast<uint32_t>(entry.data.size())});
    std::vector<uint8_t> out = WriteIndex(version, records, damage);
    for (const Entry& entry : entries) {
        const size_t at = out.size();
        Append(out, entry.data);
        // Each entry is scrambled from position 0, wherever it lies in the archive.
        if (version == 2)
            Scramble(out.data() + at, entry.data.size(), 0);
    }
    return out;
}

// Replaces an existing file. Empty input skips the write and succeeds with an empty file. The ::
// below is needed because this function hides the Windows one of the same name.
bool WriteFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        bytes.empty() ||
        (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size());
    CloseHandle(file);
    return ok;
}

std::vector<uint8_t> Pattern(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    // A state of zero would stay zero for good. The added 1 lets seed 0 start from 1.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<uint8_t>(x);
    }
    return bytes;
}

} // namespace murtest
