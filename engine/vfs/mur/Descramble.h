#pragma once

#include "cpu/VectorKernel.h"

#include <cstdint>

namespace mur {

// How version 2's table comes off from now on: a byte, 16 or 32 bytes at a time. False, and
// nothing changed, when the processor lacks the kernel.
bool SelectDescrambleKernel(VectorKernel kernel);
// Never Automatic: the kernel in use.
VectorKernel SelectedDescrambleKernel();

// target = count bytes of source combined with the table from entry position entryPosition
// on; target may be source.
void Descramble(uint8_t* target, const uint8_t* source, uint32_t count, uint32_t entryPosition);

} // namespace mur
