/*
 * Answers for a stream with no content: seeks fail, reads and writes move 0 bytes, position and
 * size are 0.
 */
#include "base/StreamInstance.h"

namespace Nollen {

StreamInstance::~StreamInstance() = default;
bool StreamInstance::Seek(int64_t, int32_t) {
    return false;
}
int64_t StreamInstance::Tell() {
    return 0;
}
uint32_t StreamInstance::Read(void*, uint32_t) {
    return 0;
}
uint32_t StreamInstance::Write(const void*, uint32_t) {
    return 0;
}
int64_t StreamInstance::GetSize() {
    return 0;
}

} // namespace Nollen
