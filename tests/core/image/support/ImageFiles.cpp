/*
 * Makes small test pictures, encodes them in memory and moves raw bytes to and from disk. A
 * Picture from Stripes or Halves goes through Encode, which uses a GDI+ encoder picked by MIME
 * type, while Bmp16 builds its file by hand from a pixel function. GDI+ must be running before
 * Encode is called. Failures show as an empty vector or false, never as an exception of their own.
 */
#include "ImageFiles.h"

#include <cstring>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace imagetest {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GDI+ asks for more than count structures' worth of bytes: the strings that MimeType and its like
// point to lie in the same buffer. It must therefore live through the comparison, and the CLSID is
// copied out.
bool EncoderFor(const wchar_t* mimeType, CLSID& clsid) {
    UINT count = 0, size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0)
        return false;
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, size, codecs) != Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == mimeType) {
            clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

} // namespace

// The colour index moves by 1 per column and 2 per row, so direct neighbours always differ and a
// shifted or flipped picture shows. Pixel (3, 2) gives 7 % 7 = 0, the first colour again.
Picture Stripes(int width, int height) {
    static const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                                       0xFF123456u, 0xFF000000u, 0xFF80FF20u};
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(colours[(x + 2 * y) % 7]);
    return p;
}

// With an odd width the right half gets the extra column: of 5 columns, 2 are left and 3 right.
Picture Halves(int width, int height, uint32_t left, uint32_t right) {
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(x < width / 2 ? left : right);
    return p;
}

std::vector<uint8_t> Encode(const Picture& picture, const wchar_t* mimeType) {
    std::vector<uint8_t> bytes;
    CLSID encoder;
    if (!EncoderFor(mimeType, encoder))
        return bytes;
    // GDI+ works on this memory in place and wants it writable, so the copy must last until the
    // bitmap is disposed of.
    std::vector<uint32_t> pixels = picture.pixels;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(picture.width, picture.height, picture.width * 4,
                                  PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()),
                                  &bitmap) != Ok)
        return bytes;
    IStream* stream = nullptr;
    // TRUE lets the stream free its block on the last Release, so the bytes are copied out before
    // that.
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        if (GdipSaveImageToStream(bitmap, stream, &encoder, nullptr) == Ok) {
            HGLOBAL block = nullptr;
            GetHGlobalFromStream(stream, &block);
            // The block may be larger than what was written; the stream's own size tells where the
            // image ends.
            STATSTG stat = {};
            stream->Stat(&stat, STATFLAG_NONAME);
            const uint8_t* data = static_cast<const uint8_t*>(GlobalLock(block));
            bytes.assign(data, data + stat.cbSize.QuadPart);
            GlobalUnlock(block);
        }
        stream->Release();
    }
    GdipDisposeImage(bitmap);
    return bytes;
}

std::vector<uint8_t> Bmp16(int width, int height, uint16_t (*pixel)(int x, int y)) {
    // BMP rows are padded to 4 bytes: 3 pixels take 6 bytes and a stride of 8.
    const int stride = (width * 2 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header. Fields not set below stay 0,
    // which for the compression means plain 5-5-5 pixels.
    std::vector<uint8_t> bytes(54 + stride * height);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 16);
    // A positive height means the bottom row is stored first, so y = 0 goes into the last row of
    // the file.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put16(54 + (height - 1 - y) * stride + x * 2, pixel(x, y));
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty one. Sharing for writing
// lets it read a file another handle still has open for writing.
std::vector<uint8_t> ReadBytes(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    uint8_t chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got)
        bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    return bytes;
}

} // namespace imagetest
