// The entries of a stream handle. None lets an exception out: the caller is another module.
#include "stream/StreamHandleEntries.h"

#include <new>

namespace {

// The handle keeps the reference as raw bytes of fixed size. These checks stop the build if
// SharedStream outgrows them, as CreateStreamHandle would then write past the field.
static_assert(sizeof(SharedStream) <= sizeof(StreamHandle::streamReference),
              "the stream reference fits in the handle");
static_assert(alignof(SharedStream) <= 4, "the stream reference fits in the handle");

SharedStream& Reference(StreamHandle* handle) {
    // The reference was placed there by CreateStreamHandle.
    return *std::launder(static_cast<SharedStream*>(static_cast<void*>(handle->streamReference)));
}

// The pointer is borrowed from the handle's reference and may be null, which the entries below
// test before using it.
Nollen::StreamInstance* Stream(StreamHandle* handle) {
    return Loki::GetImpl(Reference(handle));
}

// Counts down and frees the buffer with the last count: from 2 it returns 0, from 1 it returns 1.
// The handle and its stream are still alive afterwards; CloseStream takes the 1 as the sign to
// call DestroyStreamHandle.
int32_t BRACKWEN_CALL Release(StreamHandle* handle) {
    if (!handle)
        return 0;
    if (--handle->handleCount != 0)
        return 0;
    delete[] handle->buffer;
    handle->buffer = nullptr;
    return 1;
}

// One call moves at most 2147483647 bytes forward, so a place further on is reached by seeking
// from a later position.
int32_t BRACKWEN_CALL Seek(StreamHandle* handle, int32_t offset, int32_t origin) {
    if (!handle || origin < 0 || origin > 2)
        return 0;
    try {
        Nollen::StreamInstance* stream = Stream(handle);
        return stream && stream->Seek(static_cast<int64_t>(offset), origin) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// A result of 0 can mean the start of the stream, a missing stream or an exception.
int64_t BRACKWEN_CALL Tell(StreamHandle* handle) {
    if (!handle)
        return 0;
    try {
        Nollen::StreamInstance* stream = Stream(handle);
        return stream ? stream->Tell() : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t BRACKWEN_CALL Read(StreamHandle* handle, void* buffer, uint32_t size) {
    // A null buffer is accepted only with size 0, where nothing would be copied.
    if (!handle || (!buffer && size))
        return 0;
    try {
        Nollen::StreamInstance* stream = Stream(handle);
        return stream ? stream->Read(buffer, size) : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t BRACKWEN_CALL Write(StreamHandle* handle, const void* buffer, uint32_t size) {
    if (!handle || (!buffer && size))
        return 0;
    try {
        Nollen::StreamInstance* stream = Stream(handle);
        return stream ? stream->Write(buffer, size) : 0;
    } catch (...) {
        return 0;
    }
}

int64_t BRACKWEN_CALL GetSize(StreamHandle* handle) {
    if (!handle)
        return 0;
    try {
        Nollen::StreamInstance* stream = Stream(handle);
        return stream ? stream->GetSize() : 0;
    } catch (...) {
        return 0;
    }
}

void* BRACKWEN_CALL GetBuffer(StreamHandle* handle) {
    return handle ? handle->buffer : nullptr;
}

} // namespace

StreamHandle* CreateStreamHandle(const SharedStream& stream, int32_t access) {
    StreamHandle* handle = new StreamHandle();
    handle->Release = &Release;
    handle->Seek = &Seek;
    handle->Tell = &Tell;
    handle->Read = &Read;
    handle->Write = &Write;
    handle->GetSize = &GetSize;
    handle->GetBuffer = &GetBuffer;
    handle->buffer = nullptr;
    handle->handleCount = 1;
    handle->access = access;
    // Constructs a counted copy inside the raw bytes, so the stream outlives the caller's own
    // reference. The compiler does not know of this object and will not destroy it with the
    // handle.
    new (handle->streamReference) SharedStream(stream);
    return handle;
}

void DestroyStreamHandle(StreamHandle* handle) {
    // Has to run before the delete, which frees only the bytes: without it the count would never
    // drop and the stream would stay open.
    Reference(handle).~SharedStream();
    delete handle;
}
