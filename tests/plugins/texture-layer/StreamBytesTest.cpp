// Reading a whole file for a picture: the size a stream claims is not trusted further than
// memory allows, and only the bytes it gives are kept.
#include "StreamBytes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A stream handle whose size and reads the test sets.
struct ScriptedStream {
    StreamHandle handle = {};
    int64_t size = 0;
    std::vector<uint32_t> chunks; // bytes given by each Read, in turn
    size_t nextChunk = 0;
    int reads = 0;
};

ScriptedStream* Of(StreamHandle* handle) {
    return reinterpret_cast<ScriptedStream*>(handle);
}

int64_t BRACKWEN_CALL Size(StreamHandle* handle) {
    return Of(handle)->size;
}

uint32_t BRACKWEN_CALL Read(StreamHandle* handle, void* buffer, uint32_t size) {
    ScriptedStream* s = Of(handle);
    ++s->reads;
    if (s->nextChunk >= s->chunks.size())
        return 0;
    const uint32_t n = std::min(size, s->chunks[s->nextChunk++]);
    std::fill_n(static_cast<uint8_t*>(buffer), n, static_cast<uint8_t>(s->reads));
    return n;
}

struct Case {
    int64_t size;
    std::vector<uint32_t> chunks;
    size_t kept;
};

class StreamBytesTest : public ::testing::TestWithParam<Case> {};

TEST_P(StreamBytesTest, KeepsWhatTheStreamGives) {
    ScriptedStream stream;
    stream.handle.GetSize = Size;
    stream.handle.Read = Read;
    stream.size = GetParam().size;
    stream.chunks = GetParam().chunks;
    const std::vector<uint8_t> bytes = pellumar::ReadWholeStream(&stream.handle);
    EXPECT_EQ(GetParam().kept, bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StreamBytesTest,
    ::testing::Values(Case{100, {100}, 100}, Case{100, {20, 10}, 30}, Case{100, {60, 60}, 100},
                      Case{0, {10}, 0}, Case{-5, {10}, 0},
                      // More than a 32-bit process can hold: no allocation escapes as bad_alloc.
                      Case{0x7FFFFFF0, {10}, 0}, Case{int64_t(1) << 40, {10}, 0},
                      Case{int64_t(0xFFFFFFFFu) + 16, {10}, 0}));

TEST(StreamBytes, AStreamWithoutEntriesGivesNothing) {
    StreamHandle handle = {};
    EXPECT_TRUE(pellumar::ReadWholeStream(&handle).empty());
    EXPECT_TRUE(pellumar::ReadWholeStream(nullptr).empty());
}

} // namespace
