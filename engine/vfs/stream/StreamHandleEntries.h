#pragma once

#include "BrackwenStream.h"
#include "base/SharedReference.h"

// Makes a handle that holds a reference to the stream.
StreamHandle* CreateStreamHandle(const SharedStream& stream, int32_t access);
// Drops the handle's stream reference (the last one deletes the stream) and frees the handle.
void DestroyStreamHandle(StreamHandle* handle);
