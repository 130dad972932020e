/*
 * Combines entry bytes with a repeating 1024-byte key by XOR, using one of three kernels picked at
 * run time. The choice lives in one atomic value shared by all callers; it starts as what Resolved
 * makes of Automatic, and SelectDescrambleKernel replaces it. Descramble reads the choice once per
 * call, so a change made meanwhile takes effect with the next call.
 */
#include "mur/Descramble.h"

#include "mur/ScrambleTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <immintrin.h>

namespace mur {

namespace {

// The table twice over: the 1024 key bytes for entry position p start at (p + 1) % 1024.
const std::array<uint8_t, 2 * ScrambleTableSize>& DoubledTable() {
    // Built once, on first use. With two copies in a row, 1024 key bytes are contiguous from any
    // start: start 1023 ends at index 2046, so the kernels need no wraparound.
    static const std::array<uint8_t, 2 * ScrambleTableSize> doubled = [] {
        const auto table = ScrambleTable();
        std::array<uint8_t, 2 * ScrambleTableSize> bytes;
        for (uint32_t i = 0; i < bytes.size(); ++i)
            bytes[i] = table[i % ScrambleTableSize];
        return bytes;
    }();
    return doubled;
}

typedef void (*Run)(uint8_t* target, const uint8_t* source, const uint8_t* key, uint32_t n);

// The attribute stops the compiler from vectorizing the loop, so this kernel really goes byte by
// byte.
__attribute__((optimize("no-tree-vectorize"))) void
RunScalar(uint8_t* target, const uint8_t* source, const uint8_t* key, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        target[i] = source[i] ^ key[i];
}

__attribute__((target("sse2"))) void RunSse2(uint8_t* target, const uint8_t* source,
                                             const uint8_t* key, uint32_t n) {
    uint32_t i = 0;
    // Loads and stores are the unaligned kind because the key may start at any byte. Source is
    // loaded before target is stored, which lets both be the same buffer.
    for (; i + 16 <= n; i += 16) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + i));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_xor_si128(s, k));
    }
    RunScalar(target + i, source + i, key + i, n - i);
}

__attribute__((target("avx2"))) void RunAvx2(uint8_t* target, const uint8_t* source,
                                             const uint8_t* key, uint32_t n) {
    uint32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), _mm256_xor_si256(s, k));
    }
    // The remainder goes down the chain: of 60 bytes, 32 are done here, 16 in RunSse2 and 12 in
    // RunScalar.
    RunSse2(target + i, source + i, key + i, n - i);
}

std::atomic<VectorKernel>& Selected() {
    static std::atomic<VectorKernel> selected(Resolved(VectorKernel::Automatic));
    return selected;
}

Run RunOf(VectorKernel kernel) {
    switch (kernel) {
    case VectorKernel::Avx2:
        return RunAvx2;
    case VectorKernel::Sse2:
        return RunSse2;
    default:
        return RunScalar;
    }
}

} // namespace

bool SelectDescrambleKernel(VectorKernel kernel) {
    // The check comes before the store, so a kernel the processor cannot run never becomes the
    // selected one.
    if (!ProcessorHas(kernel))
        return false;
    Selected() = Resolved(kernel);
    return true;
}

VectorKernel SelectedDescrambleKernel() {
    return Selected();
}

void Descramble(uint8_t* target, const uint8_t* source, uint32_t count, uint32_t entryPosition) {
    const Run run = RunOf(Selected());
    const uint8_t* table = DoubledTable().data();
    // Key runs of 1024 bytes repeat; the first may start anywhere in the table.
    uint32_t keyStart = (entryPosition + 1) % ScrambleTableSize;
    // keyStart stays the same in every round, since a full round of 1024 bytes leads back to the
    // same key byte. Entry position 2000 gives keyStart 2001 % 1024 = 977.
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, ScrambleTableSize);
        run(target + done, source + done, table + keyStart, n);
        done += n;
    }
}

} // namespace mur
