#pragma once

#include <cstdint>

namespace mur {

// How version 2's table is taken off a window: plain bytes, or 16 or 32 bytes at a time.
enum class DescrambleKernel { Automatic, Scalar, Sse2, Avx2 };

// Uses the given kernel from now on; Automatic takes the widest the processor has. False, and
// nothing changed, when the processor lacks it. Tests use it to try every kernel on one machine.
bool SelectDescrambleKernel(DescrambleKernel kernel);
DescrambleKernel SelectedDescrambleKernel();

// target = count bytes of source combined with the table from entry position entryPosition
// on; target may be source.
void Descramble(uint8_t* target, const uint8_t* source, uint32_t count, uint32_t entryPosition);

} // namespace mur
