#pragma once

// Writes MUR archives for tests: versions 1 and 2 with the encoded index, any other version with
// the plain index, and knobs that break the index in the ways a damaged file can.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace murtest {

struct Entry {
    std::wstring name;
    std::vector<uint8_t> data;
};

// Name and size only; the data follows the index in entry order.
struct IndexRecord {
    std::wstring name;
    uint32_t size = 0;
};

struct Damage {
    // Lengths written in place of the true ones (entry block, names block, plain record block).
    bool overrideEntryLength = false;
    uint32_t entryLength = 0;
    bool overrideNamesLength = false;
    uint32_t namesLength = 0;
    bool overrideRecordLength = false;
    uint32_t recordLength = 0;
    // The length number written without its last byte.
    bool unterminatedEntryLength = false;
    bool unterminatedNamesLength = false;
    // The last number of a block written without its last byte.
    bool unterminatedEntryNumber = false;
    bool unterminatedNameUnit = false;
    // Numbers of the entry block added after the true ones (count no longer a multiple of 3).
    std::vector<uint32_t> extraEntryNumbers;
    // Per entry index: values written in place of the true ones.
    std::map<size_t, uint32_t> nameStarts;
    std::map<size_t, uint32_t> offsets;
    std::map<size_t, uint32_t> sizes;
    // Every number with a leading empty group: longer, same value.
    bool nonMinimal = false;
};

// The table version 2 combines data with, built independently of the engine's.
std::array<uint8_t, 1024> ScrambleTable();
// Entry byte at position p is stored XOR table[(p + 1) % 1024].
void Scramble(uint8_t* data, size_t count, uint64_t entryPosition);

std::vector<uint8_t> EncodeNumber(uint32_t value, bool nonMinimal = false);

// Header and index; the data area follows directly.
std::vector<uint8_t> WriteIndex(uint16_t version, const std::vector<IndexRecord>& records,
                                const Damage& damage = Damage());
// A whole archive in memory.
std::vector<uint8_t> WriteArchive(uint16_t version, const std::vector<Entry>& entries,
                                  const Damage& damage = Damage());

bool WriteFile(const std::wstring& path, const std::vector<uint8_t>& bytes);

// Deterministic filler bytes.
std::vector<uint8_t> Pattern(size_t count, uint32_t seed);

} // namespace murtest
