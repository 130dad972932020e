// The texture object on the real device: sizes, creation kinds, fills, locks, device resets.
#include "ErrorLog.h"
#include "ModuleManager.h"
#include "TestDevice.h"
#include "Texture.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>

namespace {

using d3d9::Texture;
using texturetest::ErrorLog;
using texturetest::Manager;

// Tests below change the shared manager's size limit, forced formats and device visibility, so
// Restore runs before and after each one.
class TextureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pellumar::StoreManager(&Manager()); }
    void SetUp() override { Manager().Restore(); }
    void TearDown() override { Manager().Restore(); }
};

// The pixel at (x, y) of a lock of the whole texture, as a word of the given size.
uint32_t PixelOf(Texture& texture, int x, int y, int bytes) {
    void* bits = nullptr;
    int32_t pitch = 0;
    // A lock of an already locked texture answers with the open one, so this also works inside a
    // caller's lock. Remembering who opened it keeps the caller's lock open afterwards.
    const bool opened = !texture.IsLocked();
    EXPECT_TRUE(texture.LockRect(nullptr, &bits, &pitch, nullptr, nullptr, nullptr));
    const uint8_t* p = static_cast<const uint8_t*>(bits) + y * pitch + x * bytes;
    // Smaller words are widened with zeros, so a 16-bit pixel compares directly with a value such
    // as 0xFC08.
    const uint32_t value = bytes == 4   ? *reinterpret_cast<const uint32_t*>(p)
                           : bytes == 2 ? *reinterpret_cast<const uint16_t*>(p)
                                        : *p;
    if (opened)
        texture.UnlockRect();
    return value;
}

// A requested size, the device limit and the two sizes expected from it: the allocated one is a
// power of two, the logical one is what the caller asked for after clamping. The request is signed
// so that negative sides can be tried, and a maximum of 0 means no limit.
struct SizeCase {
    int32_t width, height;
    uint32_t maximum;
    uint32_t allocatedWidth, allocatedHeight, logicalWidth, logicalHeight;
};

class TextureSizeTest : public TextureTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextureSizeTest, AllocatesPowersOfTwoWithinTheDeviceLimit) {
    const SizeCase& c = GetParam();
    // Set before Create, since the limit takes part in choosing the size there.
    Manager().maxTextureWidth = Manager().maxTextureHeight = c.maximum;
    Texture texture;
    ASSERT_TRUE(texture.Create(c.width, c.height, FormatClassQuality));
    EXPECT_EQ(c.allocatedWidth, texture.GetTextureWidth());
    EXPECT_EQ(c.allocatedHeight, texture.GetTextureHeight());
    EXPECT_EQ(c.logicalWidth, texture.GetWidth());
    EXPECT_EQ(c.logicalHeight, texture.GetHeight());
    EXPECT_EQ(SurfaceTexture, texture.GetSurfaceType());
    EXPECT_EQ(D3DFMT_A8R8G8B8, texture.GetFormat());
}

// For 1280 x 720 the next powers of two are 2048 and 1024, while the logical size stays as asked.
// Empty sides still allocate one pixel, so 0 x 0 gives a 1 x 1 texture whose logical size is 0 x
// 0. INT_MIN and INT_MAX check that clamping and rounding do not overflow.
INSTANTIATE_TEST_SUITE_P(
    Sides, TextureSizeTest,
    ::testing::Values(SizeCase{1280, 720, 0, 2048, 1024, 1280, 720},
                      SizeCase{1280, 720, 4096, 2048, 1024, 1280, 720},
                      SizeCase{300, 200, 0, 512, 256, 300, 200}, SizeCase{0, 0, 0, 1, 1, 0, 0},
                      SizeCase{1, 1, 0, 1, 1, 1, 1},
                      // The limit cuts the allocation and the logical size with it.
                      SizeCase{1280, 720, 1024, 1024, 1024, 1024, 720},
                      // Negative sides are empty ones; huge ones stop at the limit.
                      SizeCase{-5, -1, 0, 1, 1, 0, 0}, SizeCase{INT_MAX, 3, 2048, 2048, 4, 2048, 3},
                      SizeCase{INT_MIN, INT_MAX, 512, 1, 512, 0, 512}));

// The message gives the allocated size, 512 x 256, not the 300 x 200 requested.
TEST_F(TextureTest, CreationLogsItsSizeAndFormat) {
    ErrorLog log;
    Texture texture;
    ASSERT_TRUE(texture.Create(300, 200, FormatClassQuality));
    EXPECT_TRUE(
        log.Has(L"Texture::Create", L"SIZE [ 512 x 256 ] FORMAT [ A8R8G8B8 ] : Success!\n"));
}

TEST_F(TextureTest, ARenderTargetHasAMirrorInTheDefaultPool) {
    ErrorLog log;
    Texture texture;
    ASSERT_TRUE(texture.CreateRenderTarget(100, 60, FormatClassQuality));
    EXPECT_EQ(SurfaceRenderTarget, texture.GetSurfaceType());
    EXPECT_EQ(128u, texture.GetTextureWidth());
    EXPECT_EQ(64u, texture.GetTextureHeight());
    D3DSURFACE_DESC desc;
    // The description comes from the device texture, so pool and usage are those Direct3D really
    // applied.
    ASSERT_TRUE(SUCCEEDED(texture.DeviceTexture()->GetLevelDesc(0, &desc)));
    EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
    EXPECT_EQ(static_cast<DWORD>(D3DUSAGE_RENDERTARGET), desc.Usage);
    EXPECT_TRUE(texture.SetRenderTarget());
    // Puts the back buffer back as target, so the device does not go on drawing into this texture.
    // GetBackBuffer adds a reference, which must be released.
    IDirect3DSurface9* back = nullptr;
    texturetest::Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    texturetest::Device()->SetRenderTarget(0, back);
    back->Release();
    EXPECT_TRUE(log.Has(L"Texture::CreateRenderTarget",
                        L"SIZE [ 128 x 64 ] FORMAT [ A8R8G8B8 ] : Success!\n"));
}

// The copy is not rounded up to powers of two: allocated and logical size both equal the back
// buffer's.
TEST_F(TextureTest, ABackBufferCopyHoldsThePresentedPixelsAtTheBackBufferSize) {
    texturetest::BeginFrame(0xFF336699u);
    texturetest::EndFrame();
    Texture texture;
    ASSERT_TRUE(texture.CreateFromBackBuffer());
    EXPECT_EQ(SurfaceRenderTarget, texture.GetSurfaceType());
    EXPECT_EQ(uint32_t(texturetest::BackBufferWidth), texture.GetWidth());
    EXPECT_EQ(uint32_t(texturetest::BackBufferHeight), texture.GetHeight());
    EXPECT_EQ(uint32_t(texturetest::BackBufferWidth), texture.GetTextureWidth());
    EXPECT_EQ(uint32_t(texturetest::BackBufferHeight), texture.GetTextureHeight());
    // Two distant points are read, and alpha is left out of the comparison.
    EXPECT_EQ(0x336699u, PixelOf(texture, 10, 10, 4) & 0xFFFFFFu);
    EXPECT_EQ(0x336699u, PixelOf(texture, 639, 479, 4) & 0xFFFFFFu);
}

// The words expected in one format. The fills take A8R8G8B8 colours, and each expected value is
// that colour packed into the format.
struct FillCase {
    D3DFORMAT format;
    int bytes;
    uint32_t before; // pixel before an alpha-only fill
    uint32_t filled; // every pixel after the plain fill of 0x80FF8040
    uint32_t alphaOnly;
};

class TextureFillTest : public TextureTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(TextureFillTest, FillsEveryWordOfTheFormat) {
    const FillCase& c = GetParam();
    // Makes Create pick the case's format for this class; the ASSERT_EQ on GetFormat confirms it
    // before any pixel is read.
    Manager().forcedFormats[FormatClassQuality] = c.format;
    Texture texture;
    ASSERT_TRUE(texture.Create(6, 3, FormatClassQuality));
    ASSERT_EQ(c.format, texture.GetFormat());
    texture.FillRect(0x80FF8040u, false);
    // The 6 x 3 texture is allocated as 8 x 4, and the fill has to cover the allocated area, so
    // the loops run past the logical size.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(c.filled, PixelOf(texture, x, y, c.bytes)) << x << "," << y;
    // Lays down a known colour first, so the alpha-only fill can be seen to keep the colour bits
    // and replace just the alpha.
    texture.FillRect(c.before, false);
    texture.FillRect(0x80FF8040u, true);
    EXPECT_EQ(c.alphaOnly, PixelOf(texture, 5, 2, c.bytes));
    EXPECT_FALSE(texture.IsLocked());
}

// In R5G6B5 the colour 0x80FF8040 becomes red 31, green 32 and blue 8, which packs to 0xF800 +
// 0x0400 + 0x0008 = 0xFC08. That format has no alpha, so an alpha-only fill leaves 0x001F as it
// was. A1R5G5B5 keeps the top bit of alpha 0x80, which turns 0x001F into 0x801F. X8R8G8B8 is
// written like A8R8G8B8, its unused top byte included.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureFillTest,
    ::testing::Values(FillCase{D3DFMT_A8R8G8B8, 4, 0x11223344u, 0x80FF8040u, 0x80223344u},
                      FillCase{D3DFMT_X8R8G8B8, 4, 0x11223344u, 0x80FF8040u, 0x80223344u},
                      FillCase{D3DFMT_R5G6B5, 2, 0xFF0000FFu, 0xFC08u, 0x001Fu},
                      FillCase{D3DFMT_A1R5G5B5, 2, 0x000000FFu, 0xFE08u, 0x801Fu},
                      FillCase{D3DFMT_A4R4G4B4, 2, 0x000000FFu, 0x8F84u, 0x800Fu},
                      FillCase{D3DFMT_A8, 1, 0xFF000000u, 0u, 0u}));

TEST_F(TextureTest, ASecondLockAnswersWithTheOpenLock) {
    ErrorLog log;
    Texture texture;
    ASSERT_TRUE(texture.Create(300, 200, FormatClassQuality));
    void* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    ASSERT_TRUE(texture.LockRect(nullptr, &bits, &pitch, &width, &height, &format));
    // A lock reports the allocated size, not the logical 300 x 200.
    EXPECT_EQ(512u, width);
    EXPECT_EQ(256u, height);
    // The outputs start with values no lock would return, so one that the second call left
    // untouched would fail the comparisons below.
    void* again = reinterpret_cast<void*>(0x1234);
    int32_t pitchAgain = -7;
    uint32_t widthAgain = 9, heightAgain = 9;
    D3DFORMAT formatAgain = D3DFMT_UNKNOWN;
    EXPECT_TRUE(
        texture.LockRect(nullptr, &again, &pitchAgain, &widthAgain, &heightAgain, &formatAgain));
    EXPECT_TRUE(log.Has(L"Texture::LockRect", L"テクスチャは既にロックされています\n"));
    EXPECT_EQ(bits, again);
    EXPECT_EQ(pitch, pitchAgain);
    EXPECT_EQ(width, widthAgain);
    EXPECT_EQ(height, heightAgain);
    EXPECT_EQ(format, formatAgain);
    // Locks are not counted: one unlock closes the texture even after two successful LockRect
    // calls.
    texture.UnlockRect();
    EXPECT_FALSE(texture.IsLocked());
}

// FillRect needs the pixels itself, so it has to work through the lock already open and must not
// close it. The caller's pointer stays valid and shows the new colour.
TEST_F(TextureTest, AFillInsideTheCallersLockFillsAndLeavesItOpen) {
    Texture texture;
    ASSERT_TRUE(texture.Create(16, 16, FormatClassQuality));
    void* bits = nullptr;
    ASSERT_TRUE(texture.LockRect(nullptr, &bits, nullptr, nullptr, nullptr, nullptr));
    texture.FillRect(0xFF00FF00u, false);
    EXPECT_TRUE(texture.IsLocked());
    EXPECT_EQ(0xFF00FF00u, *static_cast<uint32_t*>(bits));
    texture.UnlockRect();
}

TEST_F(TextureTest, ResetAndRestoreBringARenderTargetBackFromItsMirror) {
    Texture texture;
    ASSERT_TRUE(texture.CreateRenderTarget(32, 32, FormatClassQuality));
    // This fill has to reach the mirror, because the device texture is gone after Reset and
    // Restore has nothing else to rebuild the pixels from.
    texture.FillRect(0xFF204080u, false);
    texture.Reset();
    EXPECT_EQ(nullptr, texture.DeviceTexture());
    texture.Restore();
    ASSERT_NE(nullptr, texture.DeviceTexture());
    // What the device texture holds, read back through a system-memory copy.
    IDirect3DDevice9* device = texturetest::Device();
    // A render target in the default pool cannot be locked directly, so its level is copied to a
    // system-memory surface. GetRenderTargetData needs both to agree in size and format; 32 is a
    // power of two, so the allocated size is the one requested.
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* copy = nullptr;
    texture.GetSurface(&level);
    ASSERT_NE(nullptr, level);
    ASSERT_TRUE(SUCCEEDED(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8,
                                                              D3DPOOL_SYSTEMMEM, &copy, nullptr)));
    ASSERT_TRUE(SUCCEEDED(device->GetRenderTargetData(level, copy)));
    D3DLOCKED_RECT locked;
    ASSERT_TRUE(SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
    EXPECT_EQ(0xFF204080u, static_cast<const uint32_t*>(locked.pBits)[5]);
    copy->UnlockRect();
    copy->Release();
    // GetSurface hands out a reference that the caller has to release.
    level->Release();
}

// Direct3D refuses to reset a device while a default-pool resource is alive. A texture that
// Restore replaced without releasing would therefore show up as a failed Reset.
TEST_F(TextureTest, RestoreWithoutResetLeavesNothingThatBlocksADeviceReset) {
    {
        // The inner block destroys the texture before the device is reset, so only a leaked
        // resource could still be in the way.
        Texture texture;
        ASSERT_TRUE(texture.CreateRenderTarget(64, 64, FormatClassQuality));
        texture.Restore();
        texture.Restore();
    }
    IDirect3DDevice9* device = texturetest::Device();
    D3DPRESENT_PARAMETERS present =
        texturetest::WindowedParameters(texturetest::Window(), texturetest::BackBufferWidth,
                                        texturetest::BackBufferHeight, D3DFMT_UNKNOWN);
    EXPECT_EQ(D3D_OK, device->Reset(&present));
    EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
}

// Managed textures survive a device reset, so all three calls have to leave the device texture and
// its pixels alone.
TEST_F(TextureTest, AManagedTextureIgnoresResetAndUploadsNothing) {
    Texture texture;
    ASSERT_TRUE(texture.Create(8, 8, FormatClassQuality));
    texture.FillRect(0xFF112233u, false);
    // Opened after Create, which logs its own success and would otherwise make the log non-empty.
    ErrorLog log;
    texture.Reset();
    texture.UpdateTexture();
    texture.Restore();
    EXPECT_NE(nullptr, texture.DeviceTexture());
    EXPECT_EQ(0xFF112233u, PixelOf(texture, 7, 7, 4));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TextureTest, WithoutADeviceEveryOperationAnswersNothing) {
    // Created while the device can still be reached, so that StretchRect below is refused for want
    // of a device and not for want of a texture.
    Texture made;
    ASSERT_TRUE(made.Create(8, 8, FormatClassQuality));
    Manager().hideDevice = true;
    Texture texture;
    EXPECT_FALSE(texture.Create(8, 8, FormatClassQuality));
    EXPECT_FALSE(texture.CreateRenderTarget(8, 8, FormatClassQuality));
    EXPECT_FALSE(texture.CreateFromBackBuffer());
    EXPECT_FALSE(texture.CreateFromMemory("abc", 3, FormatClassHint, 0));
    EXPECT_EQ(0u, texture.GetWidth());
    // FillRect, like Restore and UpdateTexture at the end, returns nothing to check; the test is
    // that the call gets through without a device.
    texture.FillRect(0xFFFFFFFFu, false);
    EXPECT_FALSE(texture.LockRect(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    HDC dc = reinterpret_cast<HDC>(1);
    EXPECT_FALSE(texture.GetDC(&dc));
    EXPECT_FALSE(texture.SetRenderTarget());
    const RECT rect = {0, 0, 4, 4};
    EXPECT_FALSE(made.StretchRect(&rect, &made, &rect, false));
    texture.Restore();
    texture.UpdateTexture();
}

} // namespace
