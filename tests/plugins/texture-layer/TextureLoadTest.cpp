// Pictures into textures from encoded bytes: formats, fall-backs and refusals.
#include "ErrorLog.h"
#include "ImageFiles.h"
#include "ModuleManager.h"
#include "TestDevice.h"
#include "Texture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using d3d9::Texture;
using imagetest::Picture;
using texturetest::ErrorLog;
using texturetest::Manager;

// Hands the shared manager to the module once per suite, then restores its defaults on both sides
// of each test, so a size limit set by one test cannot leak into the next.
class TextureLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pellumar::StoreManager(&Manager()); }
    void SetUp() override { Manager().Restore(); }
    void TearDown() override { Manager().Restore(); }
};

// Needs a 32-bit texture and a position inside it, because the pixel is read as one whole
// uint32_t.
uint32_t PixelAt(Texture& texture, int x, int y) {
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(texture.LockRect(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
    // Rows lie pitch bytes apart, which can be more than width * 4, so y * pitch is added to a
    // byte pointer and only x counts in pixels.
    const uint32_t pixel =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bits) + y * pitch)[x];
    texture.UnlockRect();
    return pixel;
}

bool Load(Texture& texture, const std::vector<uint8_t>& bytes) {
    return texture.CreateFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                    FormatClassHint, 0);
}

// A BMP with a palette of `colours` and one byte an index, as the format stores it.
std::vector<uint8_t> PalettedBmp(int width, int height, const std::vector<uint32_t>& colours,
                                 uint8_t (*index)(int x, int y)) {
    // Rows are padded to a multiple of four bytes: a width of 5 takes 8 bytes, a width of 8 stays
    // at 8.
    const int stride = (width + 3) & ~3;
    // The file header takes 14 bytes and the info header 40, then come four bytes a colour, so
    // three colours put the pixels at 66.
    const uint32_t offset = 54 + 4 * static_cast<uint32_t>(colours.size());
    std::vector<uint8_t> bytes(offset + stride * height);
    // Copied with memcpy because fields such as those at 2 and 10 are not aligned for a direct
    // 32-bit store.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 8);
    put32(46, static_cast<uint32_t>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        put32(54 + 4 * i, colours[i] & 0xFFFFFFu);
    // A positive height means the rows are stored bottom first: with height 4, y = 0 lands in
    // stored row 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes[offset + (height - 1 - y) * stride + x] = index(x, y);
    return bytes;
}

// exact is true for lossless formats, whose pixels must come back unchanged, and false where only
// the dominant colour can be checked.
struct EncodedCase {
    const wchar_t* mimeType;
    bool exact;
};

class EncodedPictureTest : public TextureLoadTest,
                           public ::testing::WithParamInterface<EncodedCase> {};

// 40 by 30 rounds up to 64 by 32. GetWidth and GetHeight keep the picture's own size while the
// texture size is the rounded one.
TEST_P(EncodedPictureTest, SitsUnscaledInTheTopLeftOfAPowerOfTwoTexture) {
    ErrorLog log;
    const Picture picture = GetParam().exact ? imagetest::Stripes(40, 30)
                                             : imagetest::Halves(40, 30, 0xFFFF0000u, 0xFF0000FFu);
    Texture texture;
    ASSERT_TRUE(Load(texture, imagetest::Encode(picture, GetParam().mimeType)));
    EXPECT_EQ(40u, texture.GetWidth());
    EXPECT_EQ(30u, texture.GetHeight());
    EXPECT_EQ(64u, texture.GetTextureWidth());
    EXPECT_EQ(32u, texture.GetTextureHeight());
    EXPECT_EQ(SurfaceTexture, texture.GetSurfaceType());
    if (GetParam().exact) {
        // Steps of 3 and 7 sample across the picture. Alpha is masked off, so only the colours
        // have to match.
        for (int y = 0; y < 30; y += 7)
            for (int x = 0; x < 40; x += 3)
                ASSERT_EQ(picture.At(x, y) & 0xFFFFFFu, PixelAt(texture, x, y) & 0xFFFFFFu)
                    << x << "," << y;
    } else {
        // Both points lie well away from the change of colour, where lossy compression smears red
        // and blue into each other.
        EXPECT_GT((PixelAt(texture, 8, 15) >> 16) & 0xFF, 200u);
        EXPECT_GT(PixelAt(texture, 32, 15) & 0xFF, 200u);
    }
    // A successful load writes to the log too, which is why the log is opened before loading.
    EXPECT_TRUE(log.HasSource(L"Texture::CreateTextureFromImageInfo"));
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodedPictureTest,
                         ::testing::Values(EncodedCase{L"image/png", true},
                                           EncodedCase{L"image/bmp", true},
                                           EncodedCase{L"image/jpeg", false}));

TEST_F(TextureLoadTest, APalettedPictureBecomesA32BitTexture) {
    // The indices make (0,0) red, (1,0) green and (1,1) blue. With the rows upside down (1,1)
    // would show the colour of (1,2), which is red.
    const auto bytes = PalettedBmp(8, 4, {0xFF0000u, 0x00FF00u, 0x0000FFu},
                                   [](int x, int y) { return static_cast<uint8_t>((x + y) % 3); });
    Texture texture;
    ASSERT_TRUE(Load(texture, bytes));
    EXPECT_EQ(D3DFMT_A8R8G8B8, texture.GetFormat());
    EXPECT_EQ(0xFF0000u, PixelAt(texture, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(0x00FF00u, PixelAt(texture, 1, 0) & 0xFFFFFFu);
    EXPECT_EQ(0x0000FFu, PixelAt(texture, 1, 1) & 0xFFFFFFu);
}

TEST_F(TextureLoadTest, ASixteenBitPictureBecomesA32BitTexture) {
    // 0x7C00 sets the five red bits of a 5-5-5 pixel and 0x001F the five blue ones. The thresholds
    // below leave room for how five bits are widened to eight.
    const auto bytes =
        imagetest::Bmp16(4, 2, [](int x, int) -> uint16_t { return x < 2 ? 0x7C00 : 0x001F; });
    Texture texture;
    ASSERT_TRUE(Load(texture, bytes));
    EXPECT_EQ(D3DFMT_A8R8G8B8, texture.GetFormat());
    EXPECT_GT((PixelAt(texture, 0, 1) >> 16) & 0xFF, 0xF0u);
    EXPECT_LT(PixelAt(texture, 0, 1) & 0xFF, 0x10u);
    EXPECT_GT(PixelAt(texture, 3, 0) & 0xFF, 0xF0u);
    // The source carries no usable alpha, so the pixel has to come out opaque rather than
    // transparent.
    EXPECT_EQ(0xFF000000u, PixelAt(texture, 3, 0) & 0xFF000000u);
}

TEST_F(TextureLoadTest, PicturesThatCannotBeDecodedGiveNoTexture) {
    const auto png = imagetest::Encode(imagetest::Stripes(40, 30), L"image/png");
    // The header describes a picture whose pixel data is missing.
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + 60);
    const std::vector<uint8_t> text(40, 'x');
    for (const auto* bytes : {&truncated, &text}) {
        // A fresh texture each round, so the null device texture and zero width belong to this
        // load alone.
        Texture texture;
        EXPECT_FALSE(Load(texture, *bytes));
        EXPECT_EQ(nullptr, texture.DeviceTexture());
        EXPECT_EQ(0u, texture.GetWidth());
    }
    Texture texture;
    // Either half of an empty input is enough for refusal: no bytes with a size, or good bytes
    // with size 0.
    EXPECT_FALSE(texture.CreateFromMemory(nullptr, 10, FormatClassHint, 0));
    EXPECT_FALSE(texture.CreateFromMemory(png.data(), 0, FormatClassHint, 0));
}

TEST_F(TextureLoadTest, PicturesLargerThanTheDeviceAllowsAreRefused) {
    // A width of 40 would need a 64-wide texture, over the limit, while 32 by 30 needs exactly 32
    // by 32 and passes. The second load also shows that a refused texture object can be used
    // again.
    Manager().maxTextureWidth = Manager().maxTextureHeight = 32;
    Texture texture;
    EXPECT_FALSE(Load(texture, imagetest::Encode(imagetest::Stripes(40, 30), L"image/png")));
    EXPECT_EQ(nullptr, texture.DeviceTexture());
    EXPECT_TRUE(Load(texture, imagetest::Encode(imagetest::Stripes(32, 30), L"image/png")));
}

TEST_F(TextureLoadTest, AMissingFileIsLoggedAndRefused) {
    ErrorLog log;
    Texture texture;
    EXPECT_FALSE(texture.CreateFromFile(L"no such picture.png", FormatClassHint, 0));
    EXPECT_TRUE(log.Has(L"Texture::CreateFromFile", L"(no such picture.png)\n"));
    EXPECT_FALSE(texture.CreateFromFile(nullptr, FormatClassHint, 0));
}

TEST_F(TextureLoadTest, BytesThatAreNoPictureAreLoggedAsAFailure) {
    ErrorLog log;
    const std::vector<uint8_t> text(40, 'x');
    Texture texture;
    EXPECT_FALSE(Load(texture, text));
    // The manager makes a separate text for each code, here one ending in 88760b59, so finding it
    // proves that this very code was looked up. Source, code and text must all sit in one entry.
    const std::wstring reason = Manager().GetErrorText(D3DXERR_INVALIDDATA);
    bool logged = false;
    for (const auto& entry : log.Entries())
        logged = logged || (entry.first == L"Texture::CreateFromMemory" &&
                            entry.second.find(L"88760b59") != std::wstring::npos &&
                            entry.second.find(reason) != std::wstring::npos);
    EXPECT_TRUE(logged);
}

} // namespace
