// Layer pictures at 1280 x 720, each against a baseline measured in the same run:
// tone correction for a table of parameter sets against a plain read-and-write pass over the
// same rows and against the pixel-at-a-time kernel, SaveImageLayer
// against one WriteFile of as many bytes, and LoadImageLayer of a PNG from an archive
// against GDI+ decoding the same bytes from memory.
#include "BenchClock.h"
#include "BrackwenImage.h"
#include "BrackwenStream.h"
#include "ImageFiles.h"
#include "MurWriter.h"
#include "layer/DefaultLayer.h"
#include "tone/ToneShift.h"

#include <algorithm>
#include <type_traits>
#include <cstdio>
#include <vector>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Rounds = 7;

// The best of Rounds runs of work, in milliseconds; work that times itself returns its time.
template <typename Work> double Best(Work work) {
    double best = 1e300;
    for (int r = 0; r < Rounds; ++r) {
        const double start = BenchNowMs();
        if constexpr (std::is_same_v<decltype(work()), double>)
            best = std::min(best, work());
        else {
            work();
            best = std::min(best, BenchNowMs() - start);
        }
    }
    return best;
}

uint32_t** Rows(LayerRecord* layer) {
    return reinterpret_cast<uint32_t**>(layer->Invoke(layer, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
}

// A picture with every hue, saturation and value, so no pixel takes a short way.
imagetest::Picture Gradient() {
    imagetest::Picture p;
    p.width = Width;
    p.height = Height;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            p.pixels.push_back(0xFF000000u | ((x * 255 / Width) << 16) | ((y * 255 / Height) << 8) |
                               ((x ^ y) & 0xFF));
    return p;
}

void Fill(LayerRecord* layer, const imagetest::Picture& picture) {
    uint32_t** rows = Rows(layer);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            rows[y][x] = picture.At(x, y);
}

// Each pass starts from the same picture, put back untimed before it: passes over a picture
// that earlier passes had already changed would measure another picture. Every parameter
// set is measured against a plain read-and-write pass and against the kernel that takes a
// pixel at a time, both in the same run.
void BenchTone(LayerRecord* layer, const imagetest::Picture& picture) {
    constexpr int Passes = 5;
    auto timedPasses = [&](auto pass) {
        return Best([&] {
            double spent = 0;
            for (int i = 0; i < Passes; ++i) {
                Fill(layer, picture);
                const double start = BenchNowMs();
                pass();
                spent += BenchNowMs() - start;
            }
            return spent;
        });
    };
    const double plain = timedPasses([&] {
        uint32_t** rows = Rows(layer);
        for (int y = 0; y < Height; ++y) {
            uint32_t* row = rows[y];
            for (int x = 0; x < Width; ++x)
                row[x] = row[x] ^ 0x00010101u;
        }
    });
    const double megapixels = Passes * Width * Height / 1e6;
    std::printf("plain pass           %8.1f Mpx/s\n", megapixels / (plain / 1000));
    const struct {
        float dh, ds, dv;
        const char* name;
    } sets[] = {{0, 0, 0, "no change"},
                {30, 0.1f, -0.05f, "hue +30, saturation +0.1, value -0.05"},
                {-180, 0, 0, "hue -180"},
                {200, -0.3f, 0.2f, "hue +200, saturation -0.3, value +0.2"},
                {0, -1, 0, "saturation -1 (grey)"},
                {0, 1, 0, "saturation +1"},
                {0, 0, -0.5f, "value -0.5"},
                {725, 0.5f, 0.5f, "hue +725, saturation +0.5, value +0.5"},
                {-5000, 0, 0, "hue -5000"}};
    for (const auto& set : sets) {
        auto pass = [&] { ToneCorrectionLayer(layer, set.dh, set.ds, set.dv); };
        const double tone = timedPasses(pass);
        SelectToneKernel(VectorKernel::Scalar);
        const double single = timedPasses(pass);
        SelectToneKernel(VectorKernel::Automatic);
        std::printf("tone correction      %8.1f Mpx/s   %.4f of the plain pass   %5.2fx the "
                    "pixel-at-a-time kernel (%6.1f Mpx/s)   %s\n",
                    megapixels / (tone / 1000), plain / tone, single / tone,
                    megapixels / (single / 1000), set.name);
    }
}

void BenchSave(LayerRecord* layer) {
    const wchar_t* const saved = L"bench_image_save.bmp";
    const wchar_t* const plainFile = L"bench_image_plain.bin";
    const std::vector<uint8_t> bytes(54 + Width * Height * 4, 0x5A);
    const double save = Best([&] { SaveImageLayer(layer, saved); });
    const double plain = Best([&] {
        HANDLE file = CreateFileW(plainFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    });
    std::printf("SaveImageLayer       %8.2f ms        one WriteFile %7.2f ms   time ratio  %.4f\n",
                save, plain, save / plain);
    DeleteFileW(saved);
    DeleteFileW(plainFile);
}

// GDI+ alone: a bitmap from the bytes in memory, decoded by reading its pixels.
void DecodeInMemory(const std::vector<uint8_t>& png) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
    std::copy(png.begin(), png.end(), static_cast<uint8_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(block, FALSE, &stream);
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromStream(stream, &bitmap);
    stream->Release();
    Rect all(0, 0, Width, Height);
    BitmapData data;
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppPARGB, &data) == Ok)
        GdipBitmapUnlockBits(bitmap, &data);
    GdipDisposeImage(bitmap);
    GlobalFree(block);
}

void BenchLoad(LayerRecord* layer, const std::vector<uint8_t>& png) {
    int loaded = 0;
    const double load = Best([&] { loaded += LoadImageLayer(layer, L"benchimage/frame.png"); });
    const double plain = Best([&] { DecodeInMemory(png); });
    std::printf(
        "LoadImageLayer       %8.2f ms        GDI+ decode   %7.2f ms   time ratio  %.4f%s\n", load,
        plain, load / plain, loaded == Rounds ? "" : "   (load FAILED)");
}

} // namespace

int main() {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        return 1;

    const imagetest::Picture picture = Gradient();
    const std::vector<uint8_t> png = imagetest::Encode(picture, L"image/png");
    murtest::WriteFile(L"benchimage.mur", murtest::WriteArchive(2, {{L"frame.png", png}}));
    InitializeStream();

    LayerRecord* layer = InstantiationDefaultLayer(0, 0, Width, Height);
    Fill(layer, picture);
    std::printf("1280 x 720, best of %d runs\n", Rounds);
    BenchTone(layer, picture);
    Fill(layer, picture);
    BenchSave(layer);
    BenchLoad(layer, png);

    layer->Release(layer);
    TerminateStream();
    DeleteFileW(L"benchimage.mur");
    GdiplusShutdown(token);
    return 0;
}
