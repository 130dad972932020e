#pragma once

#include "base/OpenAccess.h"

#include <cstdint>
#include <string>

namespace Nollen {

// One open file of a file system. The base answers every operation with nothing done.
class StreamInstance {
public:
    StreamInstance() = default;
    StreamInstance(const StreamInstance&) = delete;
    StreamInstance& operator=(const StreamInstance&) = delete;
    virtual ~StreamInstance();

    virtual bool Seek(int64_t offset, int32_t origin);
    virtual int64_t Tell();
    virtual uint32_t Read(void* buffer, uint32_t size);
    virtual uint32_t Write(const void* buffer, uint32_t size);
    virtual int64_t GetSize();

    // A label only: the native stream keeps the path it opened.
    const std::wstring& Name() const { return name_; }

protected:
    std::wstring name_;
};

} // namespace Nollen
