/*
 * Serves reads, writes, seeks and sizes of one game-folder file over a single std::fstream. The
 * constructor turns the access bits into an open mode and either leaves an open stream or throws.
 * Later operations pass CheckOpen first, and the access bits kept in access_ then decide whether
 * Read or Write does anything. The file buffer has one position for reading and writing together,
 * so Seek moves it through one side only. Read clears the stream's marks when it ends, so a read
 * that met the end does not block the next call.
 */
#include "native/OSNativeStreamInstance.h"

#include "base/Exceptions.h"

#include <algorithm>

namespace Nollen {

namespace {
// The runtime's transfer counts are signed 32-bit here.
constexpr uint32_t TransferStep = 1u << 30;

std::ios_base::seekdir Direction(int32_t origin) {
    return origin == SeekBegin     ? std::ios_base::beg
           : origin == SeekCurrent ? std::ios_base::cur
                                   : std::ios_base::end;
}
} // namespace

OSNativeStreamInstance::OSNativeStreamInstance(const std::wstring& path, uint32_t access) {
    std::ios_base::openmode mode = std::ios_base::binary;
    // Write-only creates the file or empties an existing one. Read-write keeps the contents but
    // fails when the file is missing, so a caller that wants a new file opens it write-only first.
    // With neither bit set the file is opened for reading.
    switch (access & (AccessRead | AccessWrite)) {
    case AccessWrite:
        mode |= std::ios_base::out | std::ios_base::trunc;
        break;
    case AccessRead | AccessWrite:
        mode |= std::ios_base::in | std::ios_base::out;
        break;
    default:
        mode |= std::ios_base::in;
        break;
    }
    file_.open(path.c_str(), mode);
    // A file that cannot be positioned at its end is closed again, so that the check below throws
    // for it as for a failed open.
    if (file_.is_open() && (access & AccessAtEnd)) {
        file_.seekg(0, std::ios_base::end);
        if (!file_)
            file_.close();
    }
    if (!file_.is_open())
        ThrowIOExceptionW(L"can not open file" + path);
    name_ = path;
    access_ = access;
}

OSNativeStreamInstance::~OSNativeStreamInstance() {
    file_.close();
}

void OSNativeStreamInstance::CheckOpen() const {
    if (!file_.is_open())
        ThrowInaccessibleResource("the resource is not accessible");
}

bool OSNativeStreamInstance::Seek(int64_t offset, int32_t origin) {
    CheckOpen();
    if (origin != SeekBegin && origin != SeekCurrent && origin != SeekEnd)
        return false;
    if (file_.bad())
        return false;
    // Marks left by an earlier operation have to go first: seekp does nothing while the stream is
    // marked as failed.
    file_.clear();
    if (access_ & AccessWrite)
        file_.seekp(offset, Direction(origin));
    else
        file_.seekg(offset, Direction(origin));
    if (file_.fail()) {
        // A refused seek leaves the position where it was and the stream usable.
        if (!file_.bad())
            file_.clear();
        return false;
    }
    return true;
}

int64_t OSNativeStreamInstance::Tell() {
    CheckOpen();
    return (access_ & AccessWrite) ? static_cast<int64_t>(file_.tellp())
                                   : static_cast<int64_t>(file_.tellg());
}

uint32_t OSNativeStreamInstance::Read(void* buffer, uint32_t size) {
    CheckOpen();
    if (!(access_ & AccessRead))
        return 0;
    uint32_t total = 0;
    char* out = static_cast<char*>(buffer);
    while (total < size && file_) {
        // A size of 4294967295 is read as three steps of 1073741824 and one of 1073741823. A short
        // step marks the stream, which ends the loop with the bytes counted so far.
        const uint32_t step = std::min(size - total, TransferStep);
        file_.read(out + total, step);
        total += static_cast<uint32_t>(file_.gcount());
    }
    // Reaching the end marks the stream; it stays usable.
    file_.clear();
    return total;
}

uint32_t OSNativeStreamInstance::Write(const void* buffer, uint32_t size) {
    CheckOpen();
    if (!(access_ & AccessWrite))
        return 0;
    // The result is the distance the position moves: 100 before and 350 after gives 250. After a
    // failed write tellp gives -1, which is below any valid start, so the result is 0 even if some
    // bytes went out.
    const int64_t before = file_.tellp();
    if (before < 0)
        return 0;
    const char* in = static_cast<const char*>(buffer);
    for (uint32_t done = 0; done < size && file_;) {
        const uint32_t step = std::min(size - done, TransferStep);
        file_.write(in + done, step);
        done += step;
    }
    const int64_t after = file_.tellp();
    // A failed write gives no trustworthy count.
    if (after < before)
        return 0;
    return static_cast<uint32_t>(after - before);
}

int64_t OSNativeStreamInstance::GetSize() {
    CheckOpen();
    // Straight on the buffer, so the stream's marks and position are left as they were.
    std::filebuf* buffer = file_.rdbuf();
    const std::ios_base::openmode which = std::ios_base::in | std::ios_base::out;
    const std::streamoff position = buffer->pubseekoff(0, std::ios_base::cur, which);
    const std::streamoff end = buffer->pubseekoff(0, std::ios_base::end, which);
    // A negative position means the current place could not be found, so there is nothing to go
    // back to.
    if (position >= 0)
        buffer->pubseekoff(position, std::ios_base::beg, which);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}

} // namespace Nollen
