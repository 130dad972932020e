// Rectangle copies between textures: the device first, then GDI, then the pixels themselves.
#include "Texture.h"

#include "BrackwenError.h"
#include "ModuleManager.h"
#include "TextureFormats.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace d3d9 {
namespace {

// From the logical size to the allocated one, for callers that give logical rectangles.
LONG Scaled(LONG value, uint32_t allocated, uint32_t logical) {
    // An empty picture has no ratio to scale by, and dividing by it would fail.
    if (logical == 0)
        return value;
    // With 300 logical and 512 allocated, 150 becomes 256 and 300 becomes 512. The product is
    // taken in 64 bits because it can outgrow 32; the division rounds down.
    return static_cast<LONG>(static_cast<uint64_t>(static_cast<uint32_t>(value)) * allocated /
                             logical);
}

RECT ScaledRect(const RECT& rect, Texture& texture) {
    const uint32_t w = texture.GetTextureWidth(), h = texture.GetTextureHeight();
    const uint32_t lw = texture.GetWidth(), lh = texture.GetHeight();
    return {Scaled(rect.left, w, lw), Scaled(rect.top, h, lh), Scaled(rect.right, w, lw),
            Scaled(rect.bottom, h, lh)};
}

} // namespace

bool Texture::StretchRect(const RECT* dstRect, Texture* source, const RECT* srcRect, bool scale) {
    if (!dstRect || !source || !srcRect || !texture_ || !source->texture_ || !pellumar::Device())
        return false;
    // Each rectangle is scaled by its own texture's ratio, as the two textures may be padded
    // differently.
    const RECT dst = scale ? ScaledRect(*dstRect, *this) : *dstRect;
    const RECT src = scale ? ScaledRect(*srcRect, *source) : *srcRect;
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    source->GetSurface(&from);
    GetSurface(&to);
    bool copied = false;
    // These surfaces belong to the device textures. CopyBySoftware works through whole-texture
    // locks instead, so it can still succeed when a surface is missing or both of these ways fail.
    if (from && to)
        copied = CopyByDevice(from, src, to, dst) || CopyByGdi(from, src, to, dst);
    if (from)
        from->Release();
    if (to)
        to->Release();
    return copied || CopyBySoftware(source, src, dst);
}

bool Texture::CopyByDevice(IDirect3DSurface9* src, const RECT& srcRect, IDirect3DSurface9* dst,
                           const RECT& dstRect) {
    IDirect3DDevice9* device = pellumar::Device();
    // Linear comes first because it smooths a scaled copy; the others serve a device that refuses
    // it. Direct3D 9 does not stretch to a managed texture, so for such a destination all three
    // fail and GDI gets its turn.
    for (D3DTEXTUREFILTERTYPE filter : {D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE}) {
        if (SUCCEEDED(device->StretchRect(src, &srcRect, dst, &dstRect, filter)))
            return true;
    }
    return false;
}

bool Texture::CopyByGdi(IDirect3DSurface9* src, const RECT& srcRect, IDirect3DSurface9* dst,
                        const RECT& dstRect) {
    HDC from = nullptr;
    if (FAILED(src->GetDC(&from)))
        return false;
    HDC to = nullptr;
    bool copied = false;
    const HRESULT hr = dst->GetDC(&to);
    // The source DC is already held, so this failure falls through to its ReleaseDC instead of
    // returning.
    if (FAILED(hr)) {
        ThrowErrorMessage(L"Texture::StretchRect",
                          L"デストデバイスコンテキストの取得に失敗しました  [ %08x ] : Failed!\n",
                          hr);
    } else {
        const int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
        const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
        if (dw == sw && dh == sh)
            copied = BitBlt(to, dstRect.left, dstRect.top, dw, dh, from, srcRect.left, srcRect.top,
                            SRCCOPY) != 0;
        else
            copied = StretchBlt(to, dstRect.left, dstRect.top, dw, dh, from, srcRect.left,
                                srcRect.top, sw, sh, SRCCOPY) != 0;
        dst->ReleaseDC(to);
    }
    src->ReleaseDC(from);
    return copied;
}

bool Texture::CopyBySoftware(Texture* source, const RECT& src, const RECT& dst) {
    // Widened first, since the difference of two LONG values can overflow 32 bits.
    const int64_t dw = int64_t(dst.right) - dst.left, dh = int64_t(dst.bottom) - dst.top;
    const int64_t sw = int64_t(src.right) - src.left, sh = int64_t(src.bottom) - src.top;
    // Pixels are moved as raw bytes without conversion, so both textures need the same pixel size.
    const uint32_t bpp = BytesPerPixel(format_);
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || bpp == 0 ||
        BytesPerPixel(source->format_) != bpp)
        return false;
    const bool self = source == this;
    WholeLock to, from;
    if (!LockWhole(to))
        return false;
    if (self) {
        // A copy within one texture uses a single lock for both roles; opened is cleared so that
        // just one of the two counts as its owner.
        from = to;
        from.opened = false;
    } else if (!source->LockWhole(from)) {
        EndLock(to);
        return false;
    }
    // The source pixels that exist: [left, right) x [top, bottom) of the source texture.
    const int64_t left = std::max<int64_t>(src.left, 0), top = std::max<int64_t>(src.top, 0);
    const int64_t right = std::min<int64_t>(src.right, from.width);
    const int64_t bottom = std::min<int64_t>(src.bottom, from.height);
    const uint8_t* base = nullptr;
    size_t pitch = static_cast<size_t>(from.pitch);
    std::vector<uint8_t> copy;
    if (left < right && top < bottom) {
        // Points at pixel (left, top), not at the texture's corner, which is why the loops below
        // subtract left and top.
        base = from.bits + top * pitch + left * bpp;
        if (self) {
            // The source rectangle first goes aside, as the copy may overwrite it.
            const size_t rowBytes = static_cast<size_t>(right - left) * bpp;
            try {
                copy.resize(rowBytes * static_cast<size_t>(bottom - top));
            } catch (const std::bad_alloc&) {
                // A null base skips the copying but still reaches the EndLock calls, so running
                // out of memory leaves no lock behind.
                base = nullptr;
            }
            for (int64_t y = 0; base && y < bottom - top; ++y)
                std::memcpy(copy.data() + y * rowBytes, base + y * pitch, rowBytes);
            if (base)
                base = copy.data();
            // The rows set aside are packed without padding, unlike those of the texture.
            pitch = rowBytes;
        }
    }
    // Turns true with the first pixel written, so a copy whose rectangles miss the textures
    // answers false and uploads nothing.
    bool copied = false;
    const int64_t x0 = std::max<int64_t>(dst.left, 0);
    const int64_t x1 = std::min<int64_t>(dst.right, to.width);
    const int64_t y0 = std::max<int64_t>(dst.top, 0);
    const int64_t y1 = std::min<int64_t>(dst.bottom, to.height);
    if (base) {
        // Steps are 16.16 fixed point. Stretching 100 pixels to 200 gives a step of 32768, so
        // destination offset 3 reads source offset 98304 >> 16 = 1.
        const uint64_t stepX = (static_cast<uint64_t>(sw) << 16) / dw;
        const uint64_t stepY = (static_cast<uint64_t>(sh) << 16) / dh;
        for (int64_t y = y0; y < y1; ++y) {
            // Counted from the uncut dst.top, so cutting at the edge does not shift the picture:
            // with dst.top at -10, row 0 reads the source row for offset 10.
            const int64_t sy = src.top + static_cast<int64_t>(((y - dst.top) * stepY) >> 16);
            if (sy < top || sy >= bottom)
                continue;
            uint8_t* out = to.bits + y * static_cast<int64_t>(to.pitch);
            const uint8_t* in = base + (sy - top) * pitch;
            for (int64_t x = x0; x < x1; ++x) {
                const int64_t sx = src.left + static_cast<int64_t>(((x - dst.left) * stepX) >> 16);
                // Where the source has no pixel, the destination keeps its own.
                if (sx < left || sx >= right)
                    continue;
                std::memcpy(out + x * bpp, in + (sx - left) * bpp, bpp);
                copied = true;
            }
        }
    }
    if (!self)
        source->EndLock(from);
    // Comes before the upload below, because UpdateTexture does nothing while the texture is
    // locked.
    EndLock(to);
    // A default-pool destination was written in its mirror: the device texture follows, at
    // once or at the unlock of the caller's lock.
    if (copied && to.opened)
        UpdateTexture();
    else if (copied)
        OweUpload({static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1),
                   static_cast<LONG>(y1)});
    return copied;
}

} // namespace d3d9
