#include "mur/ScrambleTable.h"

namespace {
// A linear congruential generator over 0..1023 with full period (step odd, multiplier 1 mod 4):
// every value comes once, so every byte value comes four times.
constexpr uint32_t Start = 0x2A5;
constexpr uint32_t Multiplier = 0x2D;
constexpr uint32_t Step = 0x1C3;
} // namespace

std::array<uint8_t, ScrambleTableSize> ScrambleTable() {
    std::array<uint8_t, ScrambleTableSize> table;
    uint32_t x = Start;
    for (uint32_t i = 0; i < ScrambleTableSize; ++i) {
        x = (x * Multiplier + Step) % ScrambleTableSize;
        table[i] = static_cast<uint8_t>(x >> 2);
    }
    return table;
}
