/*
 * Decodes the numbers of the archive index, singly or as a whole block, stopping at the first one
 * that is unfinished.
 */
#include "mur/Varint.h"

uint32_t DecodeVarint(const uint8_t* bytes, uint32_t length, uint32_t& value) {
    if (length == 0)
        return 0;
    uint32_t accumulator = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // The bytes 0x02, 0x05 give 2, which is even, then 2 * 128 + 5 = 261, which is odd and
        // ends the number: 261 >> 1 = 130.
        accumulator = accumulator * 128u + bytes[i];
        if (accumulator & 1u) {
            value = accumulator >> 1;
            return i + 1;
        }
    }
    return NoLastByte;
}

uint32_t DecodeVarints(const uint8_t* bytes, uint32_t length, std::vector<uint32_t>& values) {
    uint32_t consumed = 0;
    while (consumed < length) {
        uint32_t value = 0;
        const uint32_t used = DecodeVarint(bytes + consumed, length - consumed, value);
        if (used == 0 || used == NoLastByte)
            break;
        values.push_back(value);
        consumed += used;
    }
    return consumed;
}
