#pragma once

#include "BrackwenStream.h"

#include <cstdint>
#include <vector>

namespace pellumar {

// The whole stream from its position: as many bytes as it gives. Empty when it gives none,
// or when the size it claims cannot be held in memory.
std::vector<uint8_t> ReadWholeStream(StreamHandle* stream);

} // namespace pellumar
