/*
 * Reads a stream into a vector sized from the length the stream claims, then cuts the vector to
 * what Read delivered.
 */
#include "StreamBytes.h"

#include <new>

namespace pellumar {

std::vector<uint8_t> ReadWholeStream(StreamHandle* stream) {
    std::vector<uint8_t> bytes;
    const int64_t size = stream && stream->GetSize ? stream->GetSize(stream) : 0;
    if (size <= 0 || size > 0x7FFFFFFF || !stream->Read)
        return bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return std::vector<uint8_t>();
    }
    size_t got = 0;
    // One Read may give less than asked, so it repeats until full, at 0, or at a count larger than
    // the room left.
    while (got < bytes.size()) {
        const uint32_t n =
            stream->Read(stream, bytes.data() + got, static_cast<uint32_t>(bytes.size() - got));
        if (n == 0 || n > bytes.size() - got)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

} // namespace pellumar
