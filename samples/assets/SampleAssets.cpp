// Draws the sample game's pictures at build time and packs them into its archive:
//   SampleAssets <archive file>
// The archive (version 2) holds "dawn.png", "night.png" and "emblem.png"; in the game folder
// as sample.mur its entries are read as "sample/dawn.png" and so on.

#include "MurWriter.h"
#include "PngWriter.h"
#include "SampleArt.h"

#include <cstdio>
#include <string>

namespace {
template <typename Picture>
std::vector<uint8_t> Draw(int width, int height, bool alpha, Picture picture) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const sample_art::Rgba c = picture(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return EncodePng(width, height, rgba, alpha);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: SampleAssets <archive file>\n");
        return 2;
    }
    using namespace sample_art;
    const std::vector<murtest::Entry> entries = {
        {L"dawn.png", Draw(BackgroundWidth, BackgroundHeight, false, Dawn)},
        {L"night.png", Draw(BackgroundWidth, BackgroundHeight, false, Night)},
        {L"emblem.png", Draw(EmblemSize, EmblemSize, true, Emblem)},
    };
    return murtest::WriteFile(argv[1], murtest::WriteArchive(2, entries)) ? 0 : 1;
}
