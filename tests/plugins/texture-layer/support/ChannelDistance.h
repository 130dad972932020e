#pragma once

#include <cstdint>
#include <cstdlib>

namespace texturetest {

// The largest difference of one colour channel between two pixels, for blended or scaled
// pixels that may round either way.
inline int Distance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        most = d > most ? d : most;
    }
    return most;
}

} // namespace texturetest
