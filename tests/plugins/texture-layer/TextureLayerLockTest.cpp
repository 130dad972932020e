// Locks of texture layers: fills and copies inside a lock the script holds, locks of a
// rectangle, and what "Unlock" brings to the device texture that the quad draws.
#include "RootDrawTest.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace texturetest;

// Follows pixels from a lock to the screen. A script's lock gives access to the layer's memory,
// and Unlock brings the changes to the device texture. The tests therefore look twice: Pixel and
// AllBytes read the memory through a lock of their own, while DrawAt shows what the device holds.
// One lock is open at a time, and the size and row commands describe that lock. RectLock ties a
// rectangle lock to a scope, so checks that need the layer unlocked come after its block.
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Green = 0xFF00FF00u;
constexpr uint32_t Blue = 0xFF0000FFu;

using TextureLayerLockTest = RootDrawTest;

// "LockRect" of area, as a script asks for it: the bits, and the rows through "GetLineBuffer".
struct RectLock {
    // A reference, so the layer has to outlive the lock.
    const TextureLayer& layer;
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    // The rectangle and the pitch travel as addresses in integer arguments. A refused lock answers
    // 0 and leaves bits null, which is why the tests assert on bits before they paint.
    RectLock(const TextureLayer& l, const RECT& area) : layer(l) {
        bits = reinterpret_cast<uint8_t*>(layer.Invoke(LAYER_COMMAND_LOCK_RECT,
                                                       reinterpret_cast<intptr_t>(&area),
                                                       reinterpret_cast<intptr_t>(&pitch)));
    }
    // Row 0 is the top row of the locked rectangle, not of the texture.
    uint32_t** Rows() const {
        return reinterpret_cast<uint32_t**>(layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER));
    }
    // Starts from -1, so a command that writes nothing is not mistaken for one that reports a size
    // of 0.
    void Size(int32_t& w, int32_t& h) const {
        w = h = -1;
        layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                     reinterpret_cast<intptr_t>(&h));
    }
    // Coordinates are relative to the rectangle: in a lock of {8, 4, 40, 12}, rows[0][0] is the
    // layer's pixel (8, 4). It writes 32 bits a pixel, so the texture must have a 32-bit format.
    void Paint(uint32_t colour) const {
        int32_t w = 0, h = 0;
        Size(w, h);
        uint32_t** rows = Rows();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = colour;
    }
    // Unlocks on every way out of the scope, including a fatal assertion, so later checks meet a
    // layer without this lock.
    ~RectLock() { layer.Invoke(LAYER_COMMAND_UNLOCK); }
};

// Every byte of every allocated row, through a lock of the whole texture.
std::vector<uint8_t> AllBytes(const TextureLayer& layer) {
    int32_t pitch = 0;
    std::vector<uint8_t> bytes;
    auto bits = reinterpret_cast<const uint8_t*>(
        layer.Invoke(LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch)));
    // Asked while the lock is open, since without one the size is 0 by 0. The height is that of
    // the allocated texture, which can exceed the layer's.
    int32_t w = 0, h = 0;
    layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                 reinterpret_cast<intptr_t>(&h));
    if (bits)
        bytes.assign(bits, bits + static_cast<size_t>(pitch) * h);
    layer.Invoke(LAYER_COMMAND_UNLOCK);
    return bytes;
}

// Without a lock the layer reports a size of 0 by 0 and no rows. Starting from -1 proves that the
// zeros were written.
bool NoLockOpen(const TextureLayer& layer) {
    int32_t w = -1, h = -1;
    layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                 reinterpret_cast<intptr_t>(&h));
    return w == 0 && h == 0 && layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER) == 0;
}

// One fill made inside a lock, with the kind of texture it is made on and the colour expected on
// the screen.
struct FillCase {
    const char* name;
    int surfaceType;
    const wchar_t* command;
    uint32_t colour;
    uint32_t shown; // over the black frame
};

class FillInsideLockTest : public TextureLayerLockTest,
                           public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillInsideLockTest, ReachesTheDeviceAtTheUnlock) {
    const FillCase& c = GetParam();
    TextureLayer layer(0, 0, 64, 32);
    ASSERT_EQ(c.surfaceType, layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, c.surfaceType));
    // Filled outside the lock first, so the device starts out blue. If Unlock uploaded nothing,
    // the frame would still show that blue.
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Blue)));
    ASSERT_NE(0, layer.Invoke(LAYER_COMMAND_LOCK));
    // A lock of the whole texture admits a fill, unlike the rectangle lock further down, where
    // fills answer 0.
    EXPECT_EQ(1, layer.Invoke(c.command, 0, static_cast<intptr_t>(c.colour)));
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_UNLOCK));
    const auto frame = DrawAt(layer, 10, 10);
    EXPECT_LE(Distance(c.shown, At(frame, 20, 20)), 2);
    // The layer covers x 10 to 73 and y 10 to 41, so this probe near the far corner shows that the
    // whole area was uploaded.
    EXPECT_LE(Distance(c.shown, At(frame, 70, 40)), 2);
}

// The alpha fill changes alpha and keeps the blue underneath: with 0x80 over black, 255 * 128 /
// 255 leaves 0x000080.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FillInsideLockTest,
    ::testing::Values(FillCase{"RenderTarget", SurfaceRenderTarget, LAYER_COMMAND_FILL_RECT, Red,
                               0xFF0000u},
                      FillCase{"RenderTargetAlpha", SurfaceRenderTarget,
                               LAYER_COMMAND_FILL_ALPHA_RECT, 0x80000000u, 0x000080u},
                      FillCase{"Texture", SurfaceTexture, LAYER_COMMAND_FILL_RECT, Red, 0xFF0000u}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

class RectLockTest : public TextureLayerLockTest, public ::testing::WithParamInterface<int> {};

TEST_P(RectLockTest, OpensOnlyTheRectangleAndTheDeviceShowsIt) {
    TextureLayer layer(0, 0, 64, 32);
    ASSERT_EQ(GetParam(), layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, GetParam()));
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Green)));
    {
        // Right and bottom are exclusive: 40 - 8 gives 32 columns and 12 - 4 gives 8 rows.
        RectLock lock(layer, {8, 4, 40, 12});
        ASSERT_NE(nullptr, lock.bits);
        int32_t w = 0, h = 0;
        lock.Size(w, h);
        EXPECT_EQ(32, w);
        EXPECT_EQ(8, h);
        int32_t pitch = 0, format = 0;
        auto rows = reinterpret_cast<uint8_t**>(layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER,
                                                             reinterpret_cast<intptr_t>(&pitch),
                                                             reinterpret_cast<intptr_t>(&format)));
        ASSERT_NE(nullptr, rows);
        EXPECT_EQ(lock.pitch, pitch);
        EXPECT_EQ(D3DFMT_A8R8G8B8, format);
        // The pitch is in bytes, so the rows are compared as byte pointers.
        for (int i = 0; i < h; ++i)
            ASSERT_EQ(lock.bits + i * pitch, rows[i]) << i;
        // A "Lock" meanwhile answers with the lock that is open.
        EXPECT_EQ(reinterpret_cast<intptr_t>(lock.bits), layer.Invoke(LAYER_COMMAND_LOCK));
        lock.Paint(Red);
    }
    // The one Unlock in the destructor was enough, although Lock was called again inside the
    // block: that call opened nothing of its own.
    EXPECT_TRUE(NoLockOpen(layer));
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    // The red probes are the first and last pixels of the rectangle; the green ones are one pixel
    // beyond its left, right, top and bottom edges.
    const Probe probes[] = {{8, 4, Red},     {39, 11, Red}, {7, 4, Green},
                            {40, 11, Green}, {8, 3, Green}, {8, 12, Green}};
    for (const Probe& p : probes)
        EXPECT_EQ(p.colour, layer.Pixel(p.x, p.y)) << p.x << "," << p.y;
    // On the screen a pixel away from each edge, where the sampling cannot round across.
    const Probe shown[] = {{9, 5, Red},     {38, 10, Red}, {6, 5, Green},
                           {41, 10, Green}, {9, 2, Green}, {9, 13, Green}};
    const auto frame = DrawAt(layer, 100, 100);
    for (const Probe& p : shown)
        EXPECT_LE(Distance(p.colour, At(frame, 100 + p.x, 100 + p.y)), 2) << p.x << "," << p.y;
}

// Runs each test of RectLockTest on both kinds of texture, including the one on fills that stands
// further down.
INSTANTIATE_TEST_SUITE_P(SurfaceTypes, RectLockTest,
                         ::testing::Values(SurfaceTexture, SurfaceRenderTarget));

TEST_F(TextureLayerLockTest, UnlockUploadsOnlyTheLockedRowsOfARenderTarget) {
    TextureLayer layer(0, 0, 64, 32);
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget));
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Blue)));
    // The device texture turns green while the mirror stays blue: an upload of any row beyond
    // the locked ones would bring blue back.
    IDirect3DSurface9* back = nullptr;
    // GetRenderTarget adds a reference to the back buffer. It is held until the target has been
    // put back and then released, as a surface left over would keep the device's resources alive.
    ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(0, &back));
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_SET_RENDER_TARGET));
    // Clears through the device, which bypasses the mirror; from here the two differ, and each
    // uploaded row gives itself away by its colour.
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET, Green, 1.0f, 0);
    Device()->SetRenderTarget(0, back);
    back->Release();
    // A read of the mirror through "Lock" leaves nothing behind to upload either.
    EXPECT_EQ(Blue, layer.Pixel(0, 0));
    {
        RectLock lock(layer, {0, 8, 2048, 16});
        ASSERT_NE(nullptr, lock.bits);
        lock.Paint(Red);
    }
    const auto frame = DrawAt(layer, 0, 0);
    EXPECT_LE(Distance(Green, At(frame, 30, 6)), 2);
    EXPECT_LE(Distance(Red, At(frame, 30, 9)), 2);
    EXPECT_LE(Distance(Red, At(frame, 30, 14)), 2);
    EXPECT_LE(Distance(Green, At(frame, 30, 17)), 2);
}

struct RefusedCase {
    const char* name;
    RECT area;
};

class RefusedRectTest : public TextureLayerLockTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

// A refusal must answer 0 and also leave no lock behind. The lock that follows has the full 64 by
// 32, which shows that it did not join a remnant of the refused one.
TEST_P(RefusedRectTest, LocksNothing) {
    TextureLayer layer(0, 0, 64, 32);
    const RECT area = GetParam().area;
    int32_t pitch = -1;
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_LOCK_RECT, reinterpret_cast<intptr_t>(&area),
                              reinterpret_cast<intptr_t>(&pitch)));
    EXPECT_TRUE(NoLockOpen(layer));
    // Nothing stays open: the next lock is a lock of its own.
    EXPECT_NE(0, layer.Invoke(LAYER_COMMAND_LOCK));
    int32_t w = 0, h = 0;
    layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                 reinterpret_cast<intptr_t>(&h));
    EXPECT_EQ(64, w);
    EXPECT_EQ(32, h);
    layer.Invoke(LAYER_COMMAND_UNLOCK);
}

// A layer of 64 by 32 has a texture of just that size, so 65 and 33 are one past the edge.
// Rectangles that reach outside are refused whole, not clipped.
INSTANTIATE_TEST_SUITE_P(Areas, RefusedRectTest,
                         ::testing::Values(RefusedCase{"Empty", {8, 4, 8, 12}},
                                           RefusedCase{"Inverted", {40, 12, 8, 4}},
                                           RefusedCase{"LeftOfTheTexture", {-1, 0, 4, 4}},
                                           RefusedCase{"AboveTheTexture", {0, -4, 4, 4}},
                                           RefusedCase{"PastTheRightEdge", {60, 0, 65, 4}},
                                           RefusedCase{"PastTheBottom", {0, 30, 4, 33}}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return info.param.name;
                         });

// The texture is allocated in powers of two, so 20 by 10 becomes 32 by 16, and the lock reports
// the allocated size. The pitch is at least 32 * 4 = 128 bytes; a driver may make it longer.
TEST_F(TextureLayerLockTest, ANullRectangleLocksTheWholeTexture) {
    TextureLayer layer(0, 0, 20, 10);
    int32_t pitch = 0;
    ASSERT_NE(0, layer.Invoke(LAYER_COMMAND_LOCK_RECT, 0, reinterpret_cast<intptr_t>(&pitch)));
    int32_t w = 0, h = 0;
    layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                 reinterpret_cast<intptr_t>(&h));
    EXPECT_EQ(32, w);
    EXPECT_EQ(16, h);
    EXPECT_GE(pitch, 32 * 4);
    layer.Invoke(LAYER_COMMAND_UNLOCK);
}

TEST_P(RectLockTest, FillsInsideARectangleLockAreRefusedAndChangeNoPixel) {
    TextureLayer layer(0, 0, 64, 32);
    ASSERT_EQ(GetParam(), layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, GetParam()));
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Green)));
    // Taken before the rectangle lock opens, because AllBytes needs a lock of the whole texture
    // for itself.
    const auto before = AllBytes(layer);
    {
        RectLock lock(layer, {8, 4, 40, 12});
        ASSERT_NE(nullptr, lock.bits);
        // All three ways to fill are refused, the two commands and the engine's export, even
        // though part of the texture is open for writing.
        EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Red)));
        EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_FILL_ALPHA_RECT, 0, 0));
        EXPECT_EQ(0, FillRectLayer(layer.Get(), nullptr, Red));
        // The rectangle stays locked for its owner.
        int32_t w = 0, h = 0;
        lock.Size(w, h);
        EXPECT_EQ(32, w);
        EXPECT_EQ(8, h);
    }
    // Compares the memory, and the frame below compares the device: a refused fill must reach
    // neither.
    EXPECT_EQ(before, AllBytes(layer));
    const auto frame = DrawAt(layer, 0, 0);
    EXPECT_LE(Distance(Green, At(frame, 20, 8)), 2);
}

// Locked surfaces give no device context: a copy between two layers that the script holds
// locked is the software copy.
TEST_F(TextureLayerLockTest, ASoftwareCopyInsideTheScriptsLockReachesTheDeviceAtTheUnlock) {
    TextureLayer target(0, 0, 64, 32);
    ASSERT_EQ(1, target.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget));
    ASSERT_EQ(1, target.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Green)));
    TextureLayer source(0, 0, 64, 32);
    ASSERT_EQ(1, source.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Red)));
    // Copy mode replaces the target's pixels, so the expected colour is plain red.
    source->SetBlendMode(source.Get(), BlendCopy);
    ASSERT_NE(0, source.Invoke(LAYER_COMMAND_LOCK));
    ASSERT_NE(0, target.Invoke(LAYER_COMMAND_LOCK));
    // Both layers are locked at this point, so the copy works on the locked memory and the device
    // still holds green until the target's Unlock.
    source->Draw(source.Get(), target.Get(), 0, 0, 64, 32, 0, 0, 64, 32);
    target.Invoke(LAYER_COMMAND_UNLOCK);
    source.Invoke(LAYER_COMMAND_UNLOCK);
    const auto frame = DrawAt(target, 0, 0);
    EXPECT_LE(Distance(Red, At(frame, 30, 16)), 2);
    EXPECT_LE(Distance(Green, At(frame, 70, 16)), 2);
}

// A4R4G4B4 layers give no device context and the device copies no managed texture: a draw
// between them is the software copy.
class SoftwareCopyLockTest : public TextureLayerLockTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(SoftwareCopyLockTest, IntoOrOutOfARectangleLockIsRefused) {
    // Set before the layers are created, so that their textures take the format. Pixels have 16
    // bits here, which is why this test compares raw bytes and does not use RectLock::Paint.
    Manager().forcedFormats[FormatClassQuality] = D3DFMT_A4R4G4B4;
    TextureLayer target(0, 0, 64, 32);
    TextureLayer source(0, 0, 64, 32);
    ASSERT_EQ(1, target.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Green)));
    ASSERT_EQ(1, source.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(Red)));
    source->SetBlendMode(source.Get(), BlendCopy);
    const auto before = AllBytes(target);
    {
        // True locks the destination, false the source: a rectangle lock on either side is enough
        // to refuse the copy.
        RectLock lock(GetParam() ? target : source, {8, 4, 40, 12});
        ASSERT_NE(nullptr, lock.bits);
        EXPECT_EQ(0, source->Draw(source.Get(), target.Get(), 0, 0, 64, 32, 0, 0, 64, 32));
    }
    EXPECT_EQ(before, AllBytes(target));
    // Unlocked, the same draw copies.
    source->Draw(source.Get(), target.Get(), 0, 0, 64, 32, 0, 0, 64, 32);
    // Proves that the draw does change the target when no lock is in the way. Without this, a draw
    // that had no effect at all would pass the comparison above.
    EXPECT_NE(before, AllBytes(target));
}

// The generated names tell which side held the lock when a case fails.
INSTANTIATE_TEST_SUITE_P(LockedSide, SoftwareCopyLockTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Destination" : "Source";
                         });

} // namespace
