// Draws the program's icon and cursor at build time:
//   HostArt <folder>
// writes Morrowlit.ico, and the cursor as resource data: one image per depth (Cursor1.bin,
// Cursor8.bin, Cursor24.bin, each its hot spot and bitmap) and their group (CursorGroup.bin),
// so that the group records each image's true depth and the system picks the deepest.
// The icon is a gold crescent on a night-blue ground; the cursor a gold arrow with a dark rim.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
struct Rgb {
    uint8_t r, g, b;
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One image of an icon or cursor file: pixel colours, a transparency mask (true: shown) and
// the bit depth to store them in (1, 8 or 24).
struct Image {
    int size;
    int bits;
    std::vector<Rgb> pixels;
    std::vector<bool> shown;
};

// The palette of the 8-bit and 1-bit images: black and white first, then a 6 x 6 x 6 cube.
std::vector<Rgb> Palette(int bits) {
    std::vector<Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
    if (bits == 8) {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
        palette.resize(256, Rgb{0, 0, 0});
    }
    return palette;
}

uint8_t Nearest(const std::vector<Rgb>& palette, Rgb c) {
    int best = 0, bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return static_cast<uint8_t>(best);
}

// The image as stored in the file: BITMAPINFOHEADER of twice the height, palette, colour
// rows and mask rows, both bottom-up with rows padded to 4 bytes.
std::vector<uint8_t> Encode(const Image& image) {
    const int n = image.size;
    const std::vector<Rgb> palette = image.bits <= 8 ? Palette(image.bits) : std::vector<Rgb>();
    std::vector<uint8_t> out;
    Put32(out, 40);
    Put32(out, n);
    Put32(out, 2 * n);
    Put16(out, 1);
    Put16(out, image.bits);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (const Rgb& c : palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    const int colourRow = ((n * image.bits + 31) / 32) * 4;
    const int maskRow = ((n + 31) / 32) * 4;
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourRow, 0);
        for (int x = 0; x < n; ++x) {
            const Rgb c = image.shown[y * n + x] ? image.pixels[y * n + x] : Rgb{0, 0, 0};
            if (image.bits == 24) {
                row[x * 3] = c.b;
                row[x * 3 + 1] = c.g;
                row[x * 3 + 2] = c.r;
            } else if (image.bits == 8) {
                row[x] = Nearest(palette, c);
            } else if (Nearest(palette, c) == 1) {
                row[x / 8] |= 0x80 >> (x % 8);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRow, 0);
        for (int x = 0; x < n; ++x)
            if (!image.shown[y * n + x])
                row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool WriteIconFile(const std::string& path, const std::vector<Image>& images) {
    std::vector<std::vector<uint8_t>> encoded;
    for (const Image& image : images)
        encoded.push_back(Encode(image));
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<uint8_t>(images[i].size));
        out.push_back(static_cast<uint8_t>(images[i].size));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, images[i].bits);
        Put32(out, static_cast<uint32_t>(encoded[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(encoded[i].size());
    }
    for (const std::vector<uint8_t>& e : encoded)
        out.insert(out.end(), e.begin(), e.end());
    return WriteFile(path, out);
}

// The cursor images with the hot spot (0, 0) in front, as RT_CURSOR resources 1, 2, 3..., and
// their RT_GROUP_CURSOR directory.
bool WriteCursorResources(const std::string& folder, const std::vector<Image>& images) {
    std::vector<uint8_t> group;
    Put16(group, 0);
    Put16(group, 2);
    Put16(group, static_cast<uint32_t>(images.size()));
    bool written = true;
    for (size_t i = 0; i < images.size(); ++i) {
        std::vector<uint8_t> cursor;
        Put16(cursor, 0);
        Put16(cursor, 0);
        const std::vector<uint8_t> bitmap = Encode(images[i]);
        cursor.insert(cursor.end(), bitmap.begin(), bitmap.end());
        written = WriteFile(folder + "/Cursor" + std::to_string(images[i].bits) + ".bin", cursor) &&
                  written;
        Put16(group, images[i].size);
        Put16(group, 2 * images[i].size);
        Put16(group, 1);
        Put16(group, images[i].bits);
        Put32(group, static_cast<uint32_t>(cursor.size()));
        Put16(group, static_cast<uint32_t>(i + 1));
    }
    return WriteFile(folder + "/CursorGroup.bin", group) && written;
}

const Rgb Night = {18, 24, 64};
const Rgb Gold = {240, 200, 80};
const Rgb Rim = {40, 30, 10};

Image Crescent(int n) {
    Image image{n, 24, std::vector<Rgb>(n * n, Night), std::vector<bool>(n * n, true)};
    const double r = n * 0.38, cx = n * 0.5, cy = n * 0.5, cut = n * 0.18;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const bool inMoon = std::hypot(px - cx, py - cy) <= r;
            const bool inShadow = std::hypot(px - cx - cut, py - cy + cut * 0.5) <= r * 0.85;
            if (inMoon && !inShadow)
                image.pixels[y * n + x] = Gold;
        }
    return image;
}

// An arrow pointing up and left from (0, 0): a triangle with a short tail.
Image Arrow(int bits) {
    const int n = 32;
    Image image{n, bits, std::vector<Rgb>(n * n, Rim), std::vector<bool>(n * n, false)};
    auto inside = [](int x, int y, int grow) {
        const bool head = y <= 18 + grow && x <= y * 2 / 3 + grow && x >= -grow;
        const bool tail = y >= 10 && y <= 26 + grow && x >= (y - 10) / 2 + 3 - grow &&
                          x <= (y - 10) / 2 + 7 + grow;
        return head || tail;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (inside(x, y, 1))
                image.shown[y * n + x] = true;
            if (inside(x, y, 0))
                image.pixels[y * n + x] = bits == 1 ? Rgb{255, 255, 255} : Gold;
        }
    return image;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: HostArt <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool icon =
        WriteIconFile(folder + "/Morrowlit.ico", {Crescent(16), Crescent(32), Crescent(48)});
    const bool cursor = WriteCursorResources(folder, {Arrow(1), Arrow(8), Arrow(24)});
    return icon && cursor ? 0 : 1;
}
