// A stream handle over bytes in the test, with the failures a test asks for. It is never
// given to CloseStream: only the engine frees its own handles.
#pragma once

#include "BrackwenStream.h"

#include <cstring>
#include <stdexcept>
#include <vector>

// Serves stream calls from a byte vector in memory, through a handle whose function pointers the
// constructor fills in. Each callback gets only the StreamHandle pointer and finds the object
// around it with a cast. Read and Write share one position, so a read after a write starts where
// the write ended. The flags and the limit are looked at on every call, so a test can change them
// between calls.
struct ScriptedStream {
    // Must stay the first member: Of casts its address straight to the ScriptedStream.
    StreamHandle handle;
    std::vector<uint8_t> bytes;
    size_t position = 0;
    // Writes beyond this many bytes in all are cut short.
    size_t writeLimit = static_cast<size_t>(-1);
    bool throwsOnWrite = false;
    bool throwsOnRead = false;
    int writes = 0;

    ScriptedStream() {
        // Entries not set below stay null.
        std::memset(&handle, 0, sizeof handle);
        handle.handleCount = 1;
        handle.access = 3;
        handle.Read = &Read;
        handle.Write = &Write;
        handle.GetSize = [](StreamHandle* h) { return static_cast<int64_t>(Of(h)->bytes.size()); };
        handle.Tell = [](StreamHandle* h) { return static_cast<int64_t>(Of(h)->position); };
    }
    explicit ScriptedStream(std::vector<uint8_t> content) : ScriptedStream() {
        bytes = std::move(content);
    }
    StreamHandle* Handle() { return &handle; }

private:
    static ScriptedStream* Of(StreamHandle* h) { return reinterpret_cast<ScriptedStream*>(h); }

    static uint32_t BRACKWEN_CALL Read(StreamHandle* h, void* buffer, uint32_t size) {
        ScriptedStream* s = Of(h);
        if (s->throwsOnRead)
            throw std::runtime_error("cause: read failed");
        // A position past the end gives 0 here instead of wrapping round.
        const size_t left = s->position < s->bytes.size() ? s->bytes.size() - s->position : 0;
        const size_t count = size < left ? size : left;
        std::memcpy(buffer, s->bytes.data() + s->position, count);
        s->position += count;
        return static_cast<uint32_t>(count);
    }

    static uint32_t BRACKWEN_CALL Write(StreamHandle* h, const void* buffer, uint32_t size) {
        ScriptedStream* s = Of(h);
        // Counted before the throw, so failed writes count too.
        ++s->writes;
        if (s->throwsOnWrite)
            throw std::runtime_error("cause: disk full");
        size_t count = size;
        // With a limit of 10 and the position at 8, a write of 5 stores 2 bytes and returns 2.
        if (s->position >= s->writeLimit)
            count = 0;
        else if (s->writeLimit - s->position < count)
            count = s->writeLimit - s->position;
        if (s->bytes.size() < s->position + count)
            s->bytes.resize(s->position + count);
        std::memcpy(s->bytes.data() + s->position, buffer, count);
        s->position += count;
        return static_cast<uint32_t>(count);
    }
};
