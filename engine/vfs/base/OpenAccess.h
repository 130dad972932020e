#pragma once

#include <cstdint>

// The access bits a file system's Open takes and every stream keeps.
enum OpenAccess : uint32_t {
    AccessRead = 1,
    AccessWrite = 2,
    AccessAtEnd = 4,
};

// Origins of StreamInstance::Seek.
enum SeekOrigin : int32_t {
    SeekBegin = 0,
    SeekCurrent = 1,
    SeekEnd = 2,
};
