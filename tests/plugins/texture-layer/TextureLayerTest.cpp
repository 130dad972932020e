// Pellumar.dll through its exports: the record, its table and its commands.
#include "ImageFiles.h"
#include "PellumarModule.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace texturetest;

using TextureLayerExportsTest = PellumarTest;

// The module's exports and the layer records they produce are called directly, and each command's
// answer is checked along with its effect on the record, the texture or the device. Most tests own
// a TextureLayer, which forwards commands through Invoke and reads single texels through Pixel. A
// lock comes before the row table and the lock size, and unlocking or replacing the texture ends
// both. The texture may be larger than the layer: the getters report the layer's size, the lock
// the texture's. The fixture's manager supplies the device, and hiding it shows how each call
// answers without one.
TEST_F(TextureLayerExportsTest, TheTemplateIsWrittenOverTheCallersBuffer) {
    EXPECT_EQ(244, Pellumar().getTemplateSize());
    EXPECT_EQ(nullptr, Pellumar().initTemplate(nullptr));
    // A filler that is not zero tells bytes the template writes, even as 0, from bytes it leaves
    // alone.
    std::vector<uint8_t> buffer(244, 0xCD);
    auto* layer = reinterpret_cast<LayerRecord*>(buffer.data());
    ASSERT_EQ(layer, Pellumar().initTemplate(layer));
    const auto* record = reinterpret_cast<const TextureLayerRecord*>(buffer.data());
    // Slots 5 and 6 and the bytes of the texture field and at 220 stay the caller's.
    for (size_t at : {20u, 24u, 200u, 220u, 235u})
        EXPECT_EQ(0xCD, buffer[at]) << at;
    EXPECT_EQ(nullptr, record->name);
    EXPECT_EQ(1, record->referenceCount);
    for (size_t at = 128; at < 164; ++at)
        ASSERT_EQ(0, buffer[at]) << at;
    EXPECT_EQ(BlendAlpha, record->blendMode);
    EXPECT_EQ(1, record->visible);
    EXPECT_EQ(255, record->alpha);
    EXPECT_EQ(0.0f, record->rotation);
    EXPECT_EQ(0xFFFFFFFFu, record->color);
    EXPECT_EQ(nullptr, record->rowTable);
    EXPECT_STREQ(LAYER_TYPE_TEXTURE, layer->GetLayerType());
    // The template Release frees the contents once and leaves the memory alone.
    record = nullptr;
    // The field still holds the 0xCD filler, which Release would take for a texture to free.
    reinterpret_cast<TextureLayerRecord*>(buffer.data())->texture = nullptr;
    // The count goes from 1 to 0 and the contents are freed, answer 1. The second call takes it to
    // -1 and answers 0, so the count keeps falling but nothing is freed twice.
    EXPECT_EQ(1, layer->Release(layer));
    EXPECT_EQ(0, layer->Release(layer));
    EXPECT_EQ(-1, reinterpret_cast<TextureLayerRecord*>(buffer.data())->referenceCount);
}

TEST_F(TextureLayerExportsTest, InitializeKeepsTheFirstManager) {
    FakeManager other;
    // If this manager replaced the first, the layer below would find no device and report width 0
    // instead of 16.
    other.hideDevice = true;
    EXPECT_EQ(0, Pellumar().initialize(nullptr, 0));
    EXPECT_EQ(0, Pellumar().initialize(&other, 0));
    TextureLayer layer(0, 0, 16, 16);
    EXPECT_EQ(16, layer->GetWidth(layer.Get()));
}

TEST_F(TextureLayerExportsTest, ANewLayerHasTheDefaults) {
    TextureLayer layer(10, 20, 300, 200);
    LayerRecord* r = layer.Get();
    EXPECT_EQ(10, r->GetPosX(r));
    EXPECT_EQ(20, r->GetPosY(r));
    EXPECT_EQ(300, r->GetWidth(r));
    EXPECT_EQ(200, r->GetHeight(r));
    EXPECT_EQ(BlendAlpha, r->GetBlendMode(r));
    EXPECT_EQ(255, r->GetAlpha(r));
    EXPECT_EQ(1, r->GetVisible(r));
    EXPECT_EQ(0xFFFFFFFFu, r->GetColor(r));
    EXPECT_EQ(0.0f, r->GetRotation(r));
    EXPECT_EQ(nullptr, r->Reserved5);
    EXPECT_EQ(nullptr, r->Reserved6);
    EXPECT_EQ(SurfaceTexture, layer.Invoke(LAYER_COMMAND_GET_SURFACE_TYPE));
    // The lock size is that of an open lock, so the layer has to be locked before it is asked for.
    ASSERT_NE(0, layer.Invoke(LAYER_COMMAND_LOCK));
    int32_t w = 0, h = 0;
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                              reinterpret_cast<intptr_t>(&h)));
    // The texture's sides are powers of two: 300 grows to 512 and 200 to 256, while GetWidth and
    // GetHeight go on reporting 300 and 200.
    EXPECT_EQ(512, w);
    EXPECT_EQ(256, h);
    layer.Invoke(LAYER_COMMAND_UNLOCK);
}

TEST_F(TextureLayerExportsTest, PropertiesAreStoredAndReturned) {
    TextureLayer layer(0, 0, 4, 4);
    LayerRecord* r = layer.Get();
    TextureLayer mask(0, 0, 1, 1);
    r->SetMaskLayer(r, mask.Get());
    // Negative pivots, and below a fractional angle and a colour with a partial alpha byte, come
    // back exactly as given.
    r->SetPivot(r, -3, 7);
    r->SetRotation(r, 12.5f);
    r->SetVisible(r, 0);
    r->SetAlpha(r, 17);
    r->SetBlendMode(r, BlendMask);
    r->SetColor(r, 0x12345678u);
    // The same pointer comes back: the mask is referred to, not copied.
    EXPECT_EQ(mask.Get(), r->GetMaskLayer(r));
    EXPECT_EQ(-3, r->GetPivotX(r));
    EXPECT_EQ(7, r->GetPivotY(r));
    EXPECT_EQ(12.5f, r->GetRotation(r));
    EXPECT_EQ(0, r->GetVisible(r));
    EXPECT_EQ(17, r->GetAlpha(r));
    EXPECT_EQ(BlendMask, r->GetBlendMode(r));
    EXPECT_EQ(0x12345678u, r->GetColor(r));
    // Null records answer 0 and change nothing.
    EXPECT_EQ(0, r->GetPosX(nullptr));
    EXPECT_EQ(0, r->GetWidth(nullptr));
    EXPECT_EQ(0.0f, r->GetRotation(nullptr));
    EXPECT_EQ(0, r->Invoke(nullptr, LAYER_COMMAND_LOCK, 0, 0));
    EXPECT_EQ(0, r->Draw(nullptr, r, 0, 0, 1, 1, 0, 0, 1, 1));
    // These two return nothing, so the test is simply that the calls come back from a null record.
    r->Create(nullptr, 5, 5);
    r->SetName(nullptr, L"x");
}

TEST_F(TextureLayerExportsTest, NamesAreCopiedAndCut) {
    TextureLayer layer(0, 0, 1, 1);
    LayerRecord* r = layer.Get();
    EXPECT_EQ(nullptr, r->GetName(r));
    const std::wstring long_name(300, L'n');
    r->SetName(r, long_name.c_str());
    // Of 300 characters 259 are kept, which with the terminator makes 260. A null name afterwards
    // is ignored and does not clear the old one.
    EXPECT_EQ(std::wstring(259, L'n'), r->GetName(r));
    r->SetName(r, nullptr);
    EXPECT_EQ(std::wstring(259, L'n'), r->GetName(r));
    r->SetName(r, L"背景");
    EXPECT_STREQ(L"背景", r->GetName(r));
}

TEST_F(TextureLayerExportsTest, UnknownCommandsAnswerZero) {
    TextureLayer layer(0, 0, 8, 8);
    // Differs from the lock command in case alone: command names are matched exactly.
    EXPECT_EQ(0, layer.Invoke(L"lock"));
    EXPECT_EQ(0, layer.Invoke(L"FillRectangle"));
    EXPECT_EQ(0, layer.Invoke(L""));
    EXPECT_EQ(0, layer.Invoke(nullptr));
}

TEST_F(TextureLayerExportsTest, ImageBytesReplaceThePictureAndCentreThePivot) {
    TextureLayer layer(0, 0, 8, 8);
    const auto png = imagetest::Encode(imagetest::Stripes(640, 480), L"image/png");
    // The address and length of an encoded picture in memory. The layer takes on the picture's
    // size, and the pivot moves to its middle, 640 / 2 = 320 and 480 / 2 = 240.
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_SET_IMAGE, reinterpret_cast<intptr_t>(png.data()),
                              static_cast<intptr_t>(png.size())));
    EXPECT_EQ(640, layer->GetWidth(layer.Get()));
    EXPECT_EQ(480, layer->GetHeight(layer.Get()));
    EXPECT_EQ(320, layer->GetPivotX(layer.Get()));
    EXPECT_EQ(240, layer->GetPivotY(layer.Get()));
    EXPECT_EQ(imagetest::Stripes(640, 480).At(3, 2) & 0xFFFFFFu, layer.Pixel(3, 2) & 0xFFFFFFu);
    // One byte is no picture: the layer stays as it was.
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_SET_IMAGE, reinterpret_cast<intptr_t>(png.data()), 1));
    EXPECT_EQ(640, layer->GetWidth(layer.Get()));
    EXPECT_EQ(imagetest::Stripes(640, 480).At(3, 2) & 0xFFFFFFu, layer.Pixel(3, 2) & 0xFFFFFFu);
    // A null address is refused even with a length.
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_SET_IMAGE, 0, 10));
}

TEST_F(TextureLayerExportsTest, FillsCoverTheWholeTexture) {
    TextureLayer layer(0, 0, 20, 10);
    // A rectangle of one pixel, passed to show that the fill pays no heed to it.
    const RECT ignored = {0, 0, 1, 1};
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_FILL_RECT, reinterpret_cast<intptr_t>(&ignored),
                              static_cast<intptr_t>(0x11223344)));
    EXPECT_EQ(0x11223344u, layer.Pixel(19, 9));
    // Outside the 20 by 10 layer but inside its texture, which is 32 by 16: the fill reaches the
    // last texel.
    EXPECT_EQ(0x11223344u, layer.Pixel(31, 15));
    EXPECT_EQ(1,
              layer.Invoke(LAYER_COMMAND_FILL_ALPHA_RECT, 0, static_cast<intptr_t>(0xFF000000u)));
    // The alpha fill replaces the top byte, 0x11 by 0xFF, and keeps the colour 0x223344.
    EXPECT_EQ(0xFF223344u, layer.Pixel(5, 5));
}

TEST_F(TextureLayerExportsTest, TheRowTableFollowsTheLock) {
    TextureLayer layer(0, 0, 300, 200);
    int32_t pitch = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // The lock answers with the address of the first row and writes the pitch and the format
    // through its two arguments. The pitch is in bytes, which is why rows are handled as byte
    // pointers here.
    const auto bits = reinterpret_cast<uint8_t*>(layer.Invoke(LAYER_COMMAND_LOCK,
                                                              reinterpret_cast<intptr_t>(&pitch),
                                                              reinterpret_cast<intptr_t>(&format)));
    ASSERT_NE(nullptr, bits);
    EXPECT_EQ(D3DFMT_A8R8G8B8, format);
    int32_t pitchAgain = 0, formatAgain = 0;
    auto rows = reinterpret_cast<uint8_t**>(layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER,
                                                         reinterpret_cast<intptr_t>(&pitchAgain),
                                                         reinterpret_cast<intptr_t>(&formatAgain)));
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(pitch, pitchAgain);
    EXPECT_EQ(D3DFMT_A8R8G8B8, formatAgain);
    // As many rows as were locked (256), each one pitch further on.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bits + i * pitch, rows[i]) << i;
    // Both output addresses are needed: with either one missing the answer is 0.
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, 0, 0));
    int32_t w = 0;
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w), 0));
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_UNLOCK));
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER));
    int32_t h = -1;
    // Set to -1 so that the zeros below prove the command wrote them after the lock had ended.
    w = -1;
    layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                 reinterpret_cast<intptr_t>(&h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
}

// Each way of replacing the texture, applied while "Lock" is open.
struct Replacement {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // The picture is passed to each of them, though one alone uses it.
    void (*replace)(TextureLayer& layer, const std::vector<uint8_t>& png);
};

class LockedReplacementTest : public PellumarTest,
                              public ::testing::WithParamInterface<Replacement> {};

TEST_P(LockedReplacementTest, EndsTheLockAndItsRowTable) {
    TextureLayer layer(0, 0, 64, 64);
    const auto png = imagetest::Encode(imagetest::Stripes(16, 16), L"image/png");
    // Left open on purpose: the replacement has to end it, since the row table points into the old
    // texture's memory.
    ASSERT_NE(0, layer.Invoke(LAYER_COMMAND_LOCK));
    GetParam().replace(layer, png);
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER));
    int32_t w = -1, h = -1;
    layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                 reinterpret_cast<intptr_t>(&h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    // The new texture locks afresh, with a table of its own rows.
    int32_t pitch = 0;
    const auto bits = reinterpret_cast<uint8_t*>(
        layer.Invoke(LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch)));
    ASSERT_NE(nullptr, bits);
    auto rows = reinterpret_cast<uint8_t**>(layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER));
    layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                 reinterpret_cast<intptr_t>(&h));
    ASSERT_NE(nullptr, rows);
    // The last row is checked with the height just reported, as it differs with each way of
    // replacing. A table kept from the old 64 rows would not reach the end of a texture at least
    // 300 high.
    EXPECT_EQ(bits + (h - 1) * pitch, rows[h - 1]);
    layer.Invoke(LAYER_COMMAND_UNLOCK);
}

// The last argument turns each way's name into the end of the test's name, so these must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, LockedReplacementTest,
    ::testing::Values(Replacement{"Create",
                                  [](TextureLayer& layer, const std::vector<uint8_t>&) {
                                      // Taller than the 64 rows locked before, so the new lock
                                      // needs a larger table.
                                      layer->Create(layer.Get(), 8, 300);
                                  }},
                      Replacement{"SetImage",
                                  [](TextureLayer& layer, const std::vector<uint8_t>& png) {
                                      EXPECT_EQ(1,
                                                layer.Invoke(LAYER_COMMAND_SET_IMAGE,
                                                             reinterpret_cast<intptr_t>(png.data()),
                                                             static_cast<intptr_t>(png.size())));
                                  }},
                      Replacement{"SetSurfaceType",
                                  [](TextureLayer& layer, const std::vector<uint8_t>&) {
                                      // The layer has this type already, yet setting it again
                                      // still makes a new texture and ends the lock.
                                      EXPECT_EQ(SurfaceTexture,
                                                layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE,
                                                             SurfaceTexture));
                                  }}),
    [](const ::testing::TestParamInfo<Replacement>& info) { return info.param.name; });

struct SurfaceCase {
    int type;
    int width, height;
    // Expected both from setting the type and from asking for it afterwards.
    intptr_t answer;
    int resultWidth, resultHeight;
};

class SurfaceTypeTest : public PellumarTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfaceTypeTest, MakesTheTextureOfTheType) {
    const SurfaceCase& c = GetParam();
    TextureLayer layer(0, 0, c.width, c.height);
    EXPECT_EQ(c.answer, layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, c.type));
    EXPECT_EQ(c.resultWidth, layer->GetWidth(layer.Get()));
    EXPECT_EQ(c.resultHeight, layer->GetHeight(layer.Get()));
    EXPECT_EQ(c.answer, layer.Invoke(LAYER_COMMAND_GET_SURFACE_TYPE));
}

// A render target's sides are at least 2048: 1280 by 720 becomes 2048 by 2048, while 3000 by 10
// keeps its width and grows in height. Types 0 and 2 answer 3, as a plain texture does, but leave
// the layer 0 by 0. A back-buffer copy takes the back buffer's size whatever the layer had, and
// answers 1 like a render target.
INSTANTIATE_TEST_SUITE_P(
    Types, SurfaceTypeTest,
    ::testing::Values(SurfaceCase{SurfaceRenderTarget, 1280, 720, 1, 2048, 2048},
                      SurfaceCase{SurfaceRenderTarget, 3000, 10, 1, 3000, 2048},
                      SurfaceCase{2, 1280, 720, 3, 0, 0}, SurfaceCase{0, 64, 64, 3, 0, 0},
                      SurfaceCase{SurfaceTexture, 300, 200, 3, 300, 200},
                      SurfaceCase{SurfaceDisplayFormat, 300, 200, 3, 300, 200},
                      SurfaceCase{SurfaceBackBufferCopy, 8, 8, 1, BackBufferWidth,
                                  BackBufferHeight}));

TEST_F(TextureLayerExportsTest, ABackBufferCopyIsOpaque) {
    // An empty frame leaves the back buffer in this colour. Its alpha byte is 0, so the 0xFF read
    // below comes from the copy.
    BeginFrame(0x00102030u);
    EndFrame();
    TextureLayer layer(0, 0, 1, 1);
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceBackBufferCopy));
    EXPECT_EQ(0xFF102030u, layer.Pixel(0, 0));
    // The opposite corner shows that the copy spans the whole back buffer.
    EXPECT_EQ(0xFF102030u, layer.Pixel(BackBufferWidth - 1, BackBufferHeight - 1));
}

TEST_F(TextureLayerExportsTest, ResetAndRestoreKeepARenderTargetsPicture) {
    TextureLayer layer(0, 0, 16, 16);
    ASSERT_EQ(1, layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget));
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFF445566u)));
    // Gives up the device texture, as a device reset demands of the default pool; the picture
    // outlives it and Restore puts it into a new texture.
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_RESET));
    // Without its device texture the layer neither fills nor gives a device context.
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, 0));
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_GET_DC));
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_RESTORE));
    // Makes the layer's texture the device's render target, which shows that it exists again.
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_SET_RENDER_TARGET));
    IDirect3DSurface9* back = nullptr;
    Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The back buffer goes back in place so that later drawing does not land in the layer. The
    // device keeps a reference of its own, so the one from GetBackBuffer is released next.
    Device()->SetRenderTarget(0, back);
    back->Release();
    EXPECT_EQ(0xFF445566u, layer.Pixel(15, 15));
}

TEST_F(TextureLayerExportsTest, DeviceContextsReachTheTexture) {
    TextureLayer layer(0, 0, 16, 16);
    HDC dc = reinterpret_cast<HDC>(layer.Invoke(LAYER_COMMAND_GET_DC));
    ASSERT_NE(nullptr, dc);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    const RECT all = {0, 0, 16, 16};
    ::FillRect(dc, &all, brush);
    DeleteObject(brush);
    // Given back before the pixel is read: Direct3D does not lock a surface while its device
    // context is out.
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(dc)));
    // GDI's RGB macro keeps blue in the high byte, but the texel holds it in the low one. The top
    // byte is masked off because GDI does not maintain alpha.
    EXPECT_EQ(0x0000FFu, layer.Pixel(3, 3) & 0xFFFFFFu);
    EXPECT_EQ(1, layer.Invoke(LAYER_COMMAND_DELETE_DC, 0));
}

TEST_F(TextureLayerExportsTest, WithoutADeviceEveryCommandAnswersZero) {
    // Hidden before the layer is made, so no texture can be created: the record exists with its
    // position, but its width stays 0.
    Manager().hideDevice = true;
    TextureLayer layer(5, 6, 32, 32);
    ASSERT_NE(nullptr, layer.Get());
    EXPECT_EQ(5, layer->GetPosX(layer.Get()));
    EXPECT_EQ(0, layer->GetWidth(layer.Get()));
    const auto png = imagetest::Encode(imagetest::Stripes(4, 4), L"image/png");
    EXPECT_EQ(0, layer.Invoke(LAYER_COMMAND_SET_IMAGE, reinterpret_cast<intptr_t>(png.data()),
                              static_cast<intptr_t>(png.size())));
    for (const wchar_t* command :
         {LAYER_COMMAND_FILL_RECT, LAYER_COMMAND_FILL_ALPHA_RECT, LAYER_COMMAND_GET_DC,
          LAYER_COMMAND_LOCK, LAYER_COMMAND_GET_LINE_BUFFER, LAYER_COMMAND_SET_RENDER_TARGET})
        EXPECT_EQ(0, layer.Invoke(command)) << command;
    // This command answers with the type the layer now has rather than with 0: no back-buffer copy
    // could be made, so it reports a plain texture.
    EXPECT_EQ(SurfaceTexture, layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceBackBufferCopy));
    TextureLayer other(0, 0, 8, 8);
    // The same draw is tried with the target as the root, then as an ordinary layer, so both the
    // quad and the GDI path are seen to answer 0.
    Manager().root = other.Get();
    EXPECT_EQ(0, layer->Draw(layer.Get(), other.Get(), 0, 0, 8, 8, 0, 0, 8, 8));
    Manager().root = nullptr;
    EXPECT_EQ(0, layer->Draw(layer.Get(), other.Get(), 0, 0, 8, 8, 0, 0, 8, 8));
}

} // namespace
