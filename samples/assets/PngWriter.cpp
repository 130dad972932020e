/*
 * Builds a complete PNG file in memory from RGBA pixels. EncodePng lays out the rows, each behind
 * a filter byte, Compress turns them into a zlib stream, and Chunk wraps header, data and end mark
 * with their length and checksum. Compress writes through PutSymbol and PutMatch into a BitWriter,
 * since deflate codes do not end on byte borders.
 */
#include "PngWriter.h"

#include <array>
#include <cstring>

namespace {
// Table-driven CRC-32 with the lowest bit first. The result is not yet inverted; Chunk does that
// with its final XOR. The table is built on the first call.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data, hence the start mark
// taken after the length. Empty data, as for IEND, gives a 12-byte chunk.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// Bits of a deflate stream, least significant first.
class BitWriter {
public:
    // used_ is the number of bits filled in the last byte; 0 means that the next bit opens a new
    // one. On a fresh byte, Put(1, 1) and then Put(1, 2) leave 0x03.
    void Put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0)
                bytes_.push_back(0);
            bytes_.back() |= static_cast<uint8_t>(((value >> i) & 1) << used_);
            used_ = (used_ + 1) & 7;
        }
    }
    // A Huffman code, sent from its most significant bit.
    void PutCode(uint32_t code, int length) {
        // Deflate packs Huffman codes from the top bit but plain numbers from the bottom one, so
        // codes go out bit by bit.
        for (int i = length - 1; i >= 0; --i)
            Put((code >> i) & 1, 1);
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// The fixed literal/length code of deflate.
void PutSymbol(BitWriter& out, int symbol) {
    if (symbol < 144)
        out.PutCode(0x30 + symbol, 8);
    else if (symbol < 256)
        out.PutCode(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        out.PutCode(symbol - 256, 7);
    else
        out.PutCode(0xC0 + symbol - 280, 8);
}

// Takes lengths from 3 to 258 and distances from 1 to 32768; smaller values would run the searches
// below their tables. Length 20 finds base 19 at index 12, so symbol 269 is sent, then the
// remainder 1 in 2 bits.
void PutMatch(BitWriter& out, int length, int distance) {
    static const int lengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distanceBase[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    // Searching from the top gives length 258 its own entry without extra bits, rather than 227
    // plus 31.
    int l = 28;
    while (lengthBase[l] > length)
        --l;
    PutSymbol(out, 257 + l);
    out.Put(length - lengthBase[l], lengthExtra[l]);
    int d = 29;
    while (distanceBase[d] > distance)
        --d;
    out.PutCode(d, 5);
    // Distance 10 finds base 9 at index 6, so the remainder 1 follows in 6 / 2 - 1 = 2 bits.
    out.Put(distance - distanceBase[d], d < 4 ? 0 : d / 2 - 1);
}

// A zlib stream of one fixed-code deflate block. Matches are looked for only at the
// distances that repeat in rows of even colour: the previous byte and the previous pixel.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw, int pixelBytes) {
    BitWriter out;
    // The zlib header: deflate with a 32 KB window. The second byte makes 0x7801 a multiple of 31,
    // which decoders check.
    out.Put(0x78, 8);
    out.Put(0x01, 8);
    // Marks the block as the last one, then selects the fixed codes in two bits.
    out.Put(1, 1);
    out.Put(1, 2);
    const int distances[] = {1, pixelBytes};
    size_t at = 0;
    while (at < raw.size()) {
        int bestLength = 0, bestDistance = 0;
        for (int distance : distances) {
            if (at < static_cast<size_t>(distance))
                continue;
            int length = 0;
            // A match may overlap the bytes it produces: 100 equal bytes at the start become one
            // literal and a match of length 99 at distance 1. Deflate allows at most 258.
            while (length < 258 && at + length < raw.size() &&
                   raw[at + length] == raw[at + length - distance])
                ++length;
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
            }
        }
        // Deflate has no match shorter than 3, so shorter repeats go out as literals.
        if (bestLength >= 3) {
            PutMatch(out, bestLength, bestDistance);
            at += bestLength;
        } else {
            PutSymbol(out, raw[at++]);
        }
    }
    PutSymbol(out, 256);
    // Adler-32 over the uncompressed bytes, stored after the block. A single byte 5 gives a = 6
    // and b = 6, so 0x00060006.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::vector<uint8_t> bytes = std::move(out.Bytes());
    PutBig32(bytes, (b << 16) | a);
    return bytes;
}
} // namespace

// rgba must hold width * height * 4 bytes even when alpha is false; the fourth byte is then
// skipped.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba,
                               bool alpha) {
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width * channels + 1));
    for (int y = 0; y < height; ++y) {
        // Filter type 0: the row is stored unchanged.
        raw.push_back(0);
        for (int x = 0; x < width; ++x)
            raw.insert(raw.end(), &rgba[(y * width + x) * 4],
                       &rgba[(y * width + x) * 4] + channels);
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, width);
    PutBig32(header, height);
    // Bit depth 8, then colour type 6 for RGBA or 2 for RGB; the zeros select deflate, standard
    // filtering and no interlace.
    header.insert(header.end(), {8, static_cast<uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", Compress(raw, channels));
    Chunk(out, "IEND", {});
    return out;
}
