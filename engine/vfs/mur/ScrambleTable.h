#pragma once

#include <array>
#include <cstdint>

// The fixed table that version 2 archives combine their data with: entry byte p is stored
// XOR table[(p + 1) % 1024].
constexpr uint32_t ScrambleTableSize = 1024;
std::array<uint8_t, ScrambleTableSize> ScrambleTable();
