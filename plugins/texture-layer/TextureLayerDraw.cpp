// Drawing a texture layer: a quad with the device onto the root layer, GDI onto any other.
#include "ModuleManager.h"
#include "Texture.h"
#include "TextureFormats.h"
#include "TextureLayer.h"

#include <d3dx9math.h>

namespace pellumar {
namespace {

// The order of the fields is fixed by the vertex format below: position, diffuse, specular,
// texture coordinates. That makes 16 + 4 + 4 + 8 = 32 bytes, and a field added or moved here needs
// the matching change in QuadFormat.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u, v;
};

static_assert(sizeof(QuadVertex) == 32, "vertex layout of the quad");

// XYZRHW marks positions as already in screen space, so the device applies no matrices and
// DrawQuad has to do the rotation and the screen transform itself.
constexpr DWORD QuadFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr float DegreesToRadians = 0.01745329238474369f;

// The device a texture was made on; the texture keeps it, so no reference is kept here.
IDirect3DDevice9* OwnerOf(IDirect3DTexture9* texture) {
    IDirect3DDevice9* owner = nullptr;
    if (texture && SUCCEEDED(texture->GetDevice(&owner)) && owner)
        owner->Release();
    return owner;
}

// Whether the texture was made on the device the root's texture was made on. A layer kept
// over a re-creation of the frame buffer holds a texture of the old device, which the new
// device must never be given.
bool OfTheRootsDevice(d3d9::Texture* texture, LayerRecord* root) {
    if (!HasTextureLayout(root))
        return true;
    d3d9::Texture* target = AsRecord(root)->texture;
    const IDirect3DDevice9* owner = OwnerOf(texture->DeviceTexture());
    return target && owner && owner == OwnerOf(target->DeviceTexture());
}

int32_t DrawQuad(TextureLayerRecord* record, LayerRecord* root, int32_t dx, int32_t dy, int32_t dw,
                 int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    d3d9::ID3d9Manager* manager = Manager();
    IDirect3DDevice9* device = Device();
    d3d9::Texture* texture = record->texture;
    if (!texture || !texture->DeviceTexture() || !device || !OfTheRootsDevice(texture, root))
        return 0;
    // A device that is lost or waits for its reset cannot draw: a draw on it may bring the
    // driver down.
    if (FAILED(device->TestCooperativeLevel()))
        return 0;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    const float cx = static_cast<float>(dx + record->pivotX);
    const float cy = static_cast<float>(dy + record->pivotY);
    D3DXMATRIX toPivot, rotation, back, screen;
    D3DXMatrixTranslation(&toPivot, -cx, -cy, 0.0f);
    D3DXMatrixRotationZ(&rotation, record->rotation * DegreesToRadians);
    D3DXMatrixTranslation(&back, cx, cy, 0.0f);
    manager->GetScreenMatrix(&screen);
    const D3DXMATRIX transform = toPivot * rotation * back * screen;

    const float left = static_cast<float>(dx), top = static_cast<float>(dy);
    const float right = static_cast<float>(dx + dw), bottom = static_cast<float>(dy + dh);
    const D3DXVECTOR2 corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    D3DXVECTOR4 moved[4];
    D3DXVec2TransformArray(moved, sizeof(D3DXVECTOR4), corners, sizeof(D3DXVECTOR2), &transform, 4);

    const float tw = static_cast<float>(texture->GetTextureWidth());
    const float th = static_cast<float>(texture->GetTextureHeight());
    const float u0 = sx / tw, u1 = (sx + sw) / tw, v0 = sy / th, v1 = (sy + sh) / th;
    const D3DCOLOR diffuse =
        static_cast<D3DCOLOR>(record->alpha) << 24 | (record->color & 0xFFFFFFu);
    QuadVertex vertices[4] = {
        {moved[0].x, moved[0].y, 0.0f, 1.0f, diffuse, 0, u0, v0},
        {moved[1].x, moved[1].y, 0.0f, 1.0f, diffuse, 0, u1, v0},
        {moved[2].x, moved[2].y, 0.0f, 1.0f, diffuse, 0, u0, v1},
        {moved[3].x, moved[3].y, 0.0f, 1.0f, diffuse, 0, u1, v1},
    };
    device->SetFVF(QuadFormat);
    device->SetTexture(0, texture->DeviceTexture());
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    const HRESULT hr =
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(QuadVertex));
    // The device would otherwise keep the texture alive after the layer let it go; a
    // default-pool one would then block the next device reset.
    device->SetTexture(0, nullptr);
    return SUCCEEDED(hr) ? 1 : 0;
}

// AlphaBlend wants premultiplied pixels; layers hold straight alpha. The source rectangle is
// copied aside and premultiplied (a source without alpha counts as opaque), then blended.
bool BlendPremultiplied(HDC dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, HDC src,
                        int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t alpha,
                        bool sourceHasAlpha) {
    // Sizes must be positive: the height is negated below and both are multiplied into a pixel
    // count. Mirrored rectangles are therefore refused here.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = sw;
    // A negative height makes the bitmap top-down. Rows of 32-bit pixels have no padding, so the
    // loop below can treat the bitmap as one run of sw * sh words.
    info.bmiHeader.biHeight = -sh;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return false;
    }
    HDC copy = CreateCompatibleDC(dst);
    bool drawn = false;
    if (copy) {
        // The previous bitmap is kept so that it can be selected back, because GDI does not delete
        // a bitmap that is still selected into a context.
        HGDIOBJ previous = SelectObject(copy, bitmap);
        if (BitBlt(copy, 0, 0, sw, sh, src, sx, sy, SRCCOPY)) {
            // GDI may batch its calls, so the BitBlt has to be flushed before the bits are read
            // directly.
            GdiFlush();
            uint32_t* pixel = static_cast<uint32_t*>(bits);
            const size_t count = static_cast<size_t>(sw) * static_cast<size_t>(sh);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t p = pixel[i];
                // With alpha, 0x80FF0000 gives a red of 255 * 128 / 255 = 128 and is stored as
                // 0x80800000. Without alpha, the top byte is ignored and replaced by 255.
                const uint32_t a = sourceHasAlpha ? p >> 24 : 255;
                const uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                               b = (p & 0xFF) * a / 255;
                pixel[i] = a << 24 | r << 16 | g << 8 | b;
            }
            // The constant alpha of the layer is applied on top of the alpha of each pixel.
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
            drawn = AlphaBlend(dst, dx, dy, dw, dh, copy, 0, 0, sw, sh, blend) != 0;
        }
        SelectObject(copy, previous);
        DeleteDC(copy);
    }
    DeleteObject(bitmap);
    return drawn;
}

int32_t DrawThroughGdi(TextureLayerRecord* record, LayerRecord* dst, int32_t dx, int32_t dy,
                       int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    LayerRecord* src = &record->table;
    if (!src->GetVisible || !src->GetVisible(src) || record->alpha == 0)
        return 1;
    HDC srcDc =
        src->Invoke ? reinterpret_cast<HDC>(src->Invoke(src, LAYER_COMMAND_GET_DC, 0, 0)) : nullptr;
    HDC dstDc =
        dst->Invoke ? reinterpret_cast<HDC>(dst->Invoke(dst, LAYER_COMMAND_GET_DC, 0, 0)) : nullptr;
    bool drawn = false;
    if (srcDc && dstDc) {
        if (record->blendMode == BlendCopy) {
            drawn = StretchBlt(dstDc, dx, dy, dw, dh, srcDc, sx, sy, sw, sh, SRCCOPY) != 0;
        } else if (record->blendMode == BlendAlpha) {
            const bool hasAlpha =
                record->texture && record->texture->GetFormat() == D3DFMT_A8R8G8B8;
            drawn = BlendPremultiplied(dstDc, dx, dy, dw, dh, srcDc, sx, sy, sw, sh, record->alpha,
                                       hasAlpha);
        }
    }
    if (dstDc)
        dst->Invoke(dst, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(dstDc), 0);
    if (srcDc)
        src->Invoke(src, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(srcDc), 0);
    // The copy is opaque: it never stands in for an alpha blend that drew nothing.
    if (!drawn && record->blendMode != BlendAlpha && HasTextureLayout(dst)) {
        TextureLayerRecord* target = AsRecord(dst);
        if (target->texture && record->texture) {
            const RECT to = {dx, dy, dx + dw, dy + dh};
            const RECT from = {sx, sy, sx + sw, sy + sh};
            target->texture->StretchRect(&to, record->texture, &from, false);
        }
    }
    return drawn ? 1 : 0;
}

} // namespace

int32_t BRACKWEN_CALL Draw(LayerRecord* layer, LayerRecord* dst, int32_t dx, int32_t dy, int32_t dw,
                           int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    TextureLayerRecord* record = AsRecord(layer);
    if (!record || !dst)
        return 0;
    d3d9::ID3d9Manager* manager = Manager();
    if (manager && dst == manager->GetRootLayer())
        return DrawQuad(record, dst, dx, dy, dw, dh, sx, sy, sw, sh);
    return DrawThroughGdi(record, dst, dx, dy, dw, dh, sx, sy, sw, sh);
}

} // namespace pellumar
