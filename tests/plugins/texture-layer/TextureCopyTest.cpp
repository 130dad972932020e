// Rectangle copies between textures: device and GDI copies, and the software copy that
// serves formats without a device context.
#include "ModuleManager.h"
#include "TestDevice.h"
#include "Texture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using d3d9::Texture;
using texturetest::Manager;

// Tests change forcedFormats on one manager shared by the suite, so it is restored on both sides
// of each test. StoreManager runs once, before the first texture is created.
class TextureCopyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pellumar::StoreManager(&Manager()); }
    void SetUp() override { Manager().Restore(); }
    void TearDown() override { Manager().Restore(); }
};

// Writes value(x, y) into every pixel of the whole texture; pixels of bytes size.
template <typename Word, typename Value> void Paint(Texture& texture, Value value) {
    // Word must have the byte size of the texture's pixel. pitch counts bytes, so the row address
    // is formed on uint8_t before the cast. w and h come from the lock, not from the caller.
    void* bits = nullptr;
    int32_t pitch = 0;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(texture.LockRect(nullptr, &bits, &pitch, &w, &h, nullptr));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            reinterpret_cast<Word*>(static_cast<uint8_t*>(bits) + y * pitch)[x] =
                static_cast<Word>(value(x, y));
    texture.UnlockRect();
}

// Returns copies of the rows, as the locked memory must not be read after UnlockRect. A failed
// lock is reported with EXPECT because ASSERT cannot leave a function that returns a value.
template <typename Word> std::vector<std::vector<Word>> Pixels(Texture& texture) {
    std::vector<std::vector<Word>> rows;
    void* bits = nullptr;
    int32_t pitch = 0;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(texture.LockRect(nullptr, &bits, &pitch, &w, &h, nullptr));
    for (uint32_t y = 0; y < h; ++y) {
        const Word* row = reinterpret_cast<const Word*>(static_cast<uint8_t*>(bits) + y * pitch);
        rows.emplace_back(row, row + w);
    }
    texture.UnlockRect();
    return rows;
}

// A4R4G4B4 gives no device context and the device copies no managed texture: the software
// copy does the work.
class SoftwareCopyTest : public TextureCopyTest {
protected:
    void SetUp() override {
        TextureCopyTest::SetUp();
        Manager().forcedFormats[FormatClassQuality] = D3DFMT_A4R4G4B4;
        ASSERT_TRUE(source.Create(128, 128, FormatClassQuality));
        ASSERT_TRUE(target.Create(64, 64, FormatClassQuality));
        // Each source pixel names its own position: x = 5, y = 3 gives 0x0305. With 128 columns
        // and rows the value stays below 0x8000, so it cannot be mistaken for the target's 0xFFFF.
        Paint<uint16_t>(source, [](uint32_t x, uint32_t y) { return (y << 8 | x) & 0x7FFF; });
        Paint<uint16_t>(target, [](uint32_t, uint32_t) { return 0xFFFF; });
    }
    Texture source, target;
};

TEST_F(SoftwareCopyTest, AHalvingCopyTakesEverySecondPixelOfEverySecondRow) {
    const RECT to = {0, 0, 50, 50}, from = {0, 0, 100, 100};
    EXPECT_TRUE(target.StretchRect(&to, &source, &from, false));
    const auto pixels = Pixels<uint16_t>(target);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Two source pixels per step: target (3, 4) takes source (6, 8), which holds 0x0806.
            // Outside the 50 x 50 rectangle the fill must survive.
            const uint16_t expected = x < 50 && y < 50 ? ((2 * y) << 8 | 2 * x) : 0xFFFF;
            ASSERT_EQ(expected, pixels[y][x]) << x << "," << y;
        }
}

TEST_F(SoftwareCopyTest, BothSidesAreClipped) {
    // The source rectangle starts left of the texture and the destination runs past it.
    const RECT to = {40, 60, 80, 70}, from = {-10, 0, 30, 10};
    EXPECT_TRUE(target.StretchRect(&to, &source, &from, false));
    const auto pixels = Pixels<uint16_t>(target);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Both rectangles are 40 x 10, so the scale is 1. Source columns -10 to -1 do not
            // exist, which leaves target columns 40 to 49 untouched and puts source (0, 0) at (50,
            // 60). The target ends at 64 both ways, so its last pixel (63, 63) holds 0x030D.
            const bool inside = x >= 50 && y >= 60;
            const uint16_t expected = inside ? ((y - 60) << 8 | (x - 50)) : 0xFFFF;
            ASSERT_EQ(expected, pixels[y][x]) << x << "," << y;
        }
}

struct BadRects {
    RECT to, from;
};

class SoftwareCopyRefusalTest : public SoftwareCopyTest,
                                public ::testing::WithParamInterface<BadRects> {};

TEST_P(SoftwareCopyRefusalTest, EmptyOrWhollyOutsideRectanglesCopyNothing) {
    EXPECT_FALSE(target.StretchRect(&GetParam().to, &source, &GetParam().from, false));
    for (const auto& row : Pixels<uint16_t>(target))
        for (uint16_t pixel : row)
            ASSERT_EQ(0xFFFF, pixel);
}

// In order: a destination without width, a source without width, a destination with its corners
// reversed, a source beyond 128 and a destination beyond 64.
INSTANTIATE_TEST_SUITE_P(Rects, SoftwareCopyRefusalTest,
                         ::testing::Values(BadRects{{0, 0, 0, 10}, {0, 0, 10, 10}},
                                           BadRects{{0, 0, 10, 10}, {5, 5, 5, 9}},
                                           BadRects{{10, 10, 0, 0}, {0, 0, 10, 10}},
                                           BadRects{{0, 0, 10, 10}, {200, 200, 300, 300}},
                                           BadRects{{70, 0, 90, 10}, {0, 0, 10, 10}}));

TEST_F(SoftwareCopyTest, WideSourcesStepWithoutOverflow) {
    // 40000 << 16 does not fit 32 bits.
    const RECT to = {0, 0, 64, 1}, from = {0, 0, 40000, 1};
    // The copy still counts as done, although 63 of the 64 columns have no source pixel to take.
    EXPECT_TRUE(target.StretchRect(&to, &source, &from, false));
    const auto pixels = Pixels<uint16_t>(target);
    EXPECT_EQ(0, pixels[0][0]);
    // 625 source pixels a step: only the first lands inside the 128-pixel source.
    EXPECT_EQ(0xFFFF, pixels[0][1]);
}

TEST_F(SoftwareCopyTest, ACopyWithinOneTextureReadsTheSourceAsItWas) {
    // The ranges overlap by nine pixels. Copying left to right in place would smear pixel 0 over
    // columns 1 to 10 instead of shifting the values 0 to 9.
    const RECT to = {1, 0, 11, 1}, from = {0, 0, 10, 1};
    EXPECT_TRUE(source.StretchRect(&to, &source, &from, false));
    EXPECT_FALSE(source.IsLocked());
    const auto pixels = Pixels<uint16_t>(source);
    EXPECT_EQ(0, pixels[0][0]);
    for (int x = 1; x <= 10; ++x)
        EXPECT_EQ(x - 1, pixels[0][x]) << x;
    // The right edge of a RECT is exclusive, so column 11 keeps its own value.
    EXPECT_EQ(11, pixels[0][11]);
}

TEST_F(TextureCopyTest, SoftwareCopiesUseThePixelSizeOfTheFormat) {
    Manager().forcedFormats[FormatClassQuality] = D3DFMT_A8;
    Texture source, target;
    ASSERT_TRUE(source.Create(16, 16, FormatClassQuality));
    ASSERT_TRUE(target.Create(16, 16, FormatClassQuality));
    // One byte per pixel, with a distinct value at each of the 256 positions: x = 7, y = 3 gives
    // 55, which is 0x37.
    Paint<uint8_t>(source, [](uint32_t x, uint32_t y) { return y * 16 + x; });
    Paint<uint8_t>(target, [](uint32_t, uint32_t) { return 0xFF; });
    const RECT rect = {0, 0, 16, 16};
    EXPECT_TRUE(target.StretchRect(&rect, &source, &rect, false));
    const auto pixels = Pixels<uint8_t>(target);
    EXPECT_EQ(0x00, pixels[0][0]);
    EXPECT_EQ(0x37, pixels[3][7]);
    EXPECT_EQ(0xFF, pixels[15][15]);
}

TEST_F(TextureCopyTest, ManagedTexturesCopyThroughTheirDeviceContexts) {
    Texture source, target;
    ASSERT_TRUE(source.Create(32, 32, FormatClassQuality));
    ASSERT_TRUE(target.Create(32, 32, FormatClassQuality));
    Paint<uint32_t>(source,
                    [](uint32_t x, uint32_t) { return x < 16 ? 0xFFFF0000u : 0xFF0000FFu; });
    Paint<uint32_t>(target, [](uint32_t, uint32_t) { return 0xFF000000u; });
    const RECT same = {0, 0, 32, 32};
    EXPECT_TRUE(target.StretchRect(&same, &source, &same, false));
    auto pixels = Pixels<uint32_t>(target);
    EXPECT_EQ(0xFF0000u, pixels[5][5] & 0xFFFFFFu);
    EXPECT_EQ(0x0000FFu, pixels[5][20] & 0xFFFFFFu);
    // Another size stretches: the left half of the source over the whole target.
    const RECT half = {0, 0, 16, 32};
    EXPECT_TRUE(target.StretchRect(&same, &source, &half, false));
    pixels = Pixels<uint32_t>(target);
    // Target column 28 maps to source column 14, in the red half. The first copy left it blue, so
    // red here shows that the source was stretched.
    EXPECT_EQ(0xFF0000u, pixels[5][28] & 0xFFFFFFu);
}

} // namespace
