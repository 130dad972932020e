#pragma once

#include <cstdint>

// Large buffers that reusable memory blocks gave up, kept for the next block of about that
// size: a fresh buffer of megabytes comes from the system and faults on the first write to each
// page, a kept one is ready. The pool keeps at most MostBuffers buffers and MostBytes bytes; the
// oldest go first.
namespace BlockPool {

constexpr uint32_t Smallest = 1024 * 1024;
constexpr uint32_t MostBuffers = 4;
constexpr uint32_t MostBytes = 24 * 1024 * 1024;

// A kept buffer of at least capacity bytes and at most twice that, the closest fit, or null.
// Its bytes are what the last block left there. got receives its true capacity.
void* Take(uint32_t capacity, uint32_t& got);
// Keeps the buffer, or frees it when it is too small or too large to keep.
void Give(void* data, uint32_t capacity);
// Frees every kept buffer.
void Empty();
// What is kept now.
uint32_t KeptBuffers();
uint32_t KeptBytes();

} // namespace BlockPool
