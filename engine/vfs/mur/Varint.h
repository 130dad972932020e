#pragma once

#include <cstdint>
#include <vector>

// The index's numbers: 7 bits per byte in bits 7 to 1, most significant group first; bit 0 marks
// the last byte. 32 bits are kept while decoding, so a number carries at most 31 bits.

// Bytes used; 0 for no bytes and NoLastByte when none of them ends a number (value untouched).
constexpr uint32_t NoLastByte = 0xFFFFFFFF;
uint32_t DecodeVarint(const uint8_t* bytes, uint32_t length, uint32_t& value);

// Appends every whole number; trailing bytes without a last byte are dropped.
// Returns the bytes consumed.
uint32_t DecodeVarints(const uint8_t* bytes, uint32_t length, std::vector<uint32_t>& values);
