// Locks and fills: the mirror of a default-pool texture, the managed texture itself.
#include "Texture.h"

#include "BrackwenError.h"
#include "TextureFormats.h"

namespace d3d9 {
namespace {

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

bool Texture::LockRect(const RECT* rect, void** bits, int32_t* pitch, uint32_t* width,
                       uint32_t* height, D3DFORMAT* format) {
    if (!locked_) {
        if (!texture_)
            return false;
        IDirect3DTexture9* target = LockTarget();
        const RECT whole = {0, 0, static_cast<LONG>(textureWidth_),
                            static_cast<LONG>(textureHeight_)};
        // Bits outside the texture are no one's: such a rectangle is refused, not cut.
        const bool inside = !rect || (rect->left >= 0 && rect->top >= 0 &&
                                      rect->left < rect->right && rect->top < rect->bottom &&
                                      rect->right <= whole.right && rect->bottom <= whole.bottom);
        // The mirror goes up only where the unlock says, not wherever it was locked.
        const DWORD flags = mirror_ ? D3DLOCK_NO_DIRTY_UPDATE : 0;
        D3DLOCKED_RECT locked = {};
        const HRESULT hr =
            target && inside ? target->LockRect(0, &locked, rect, flags) : D3DERR_INVALIDCALL;
        if (FAILED(hr)) {
            ThrowErrorMessage(L"Texture::LockRect", L"テクスチャのロックに失敗しました [ %08x ]\n",
                              hr);
            return false;
        }
        const RECT area = rect ? *rect : whole;
        locked_ = true;
        lockBits_ = static_cast<uint8_t*>(locked.pBits);
        lockPitch_ = locked.Pitch;
        lockWidth_ = static_cast<uint32_t>(area.right - area.left);
        lockHeight_ = static_cast<uint32_t>(area.bottom - area.top);
        lockWhole_ = EqualRect(&area, &whole) != 0;
        // Whoever names a rectangle writes it: the unlock brings it to the device.
        owedUpload_ = RECT();
        if (rect)
            OweUpload(area);
    } else {
        ThrowErrorMessage(L"Texture::LockRect", L"テクスチャは既にロックされています\n");
    }
    // A second request answers with the lock that is open, so callers never read garbage.
    if (bits)
        *bits = lockBits_;
    if (pitch)
        *pitch = lockPitch_;
    if (width)
        *width = lockWidth_;
    if (height)
        *height = lockHeight_;
    if (format)
        *format = format_;
    return true;
}

void Texture::OweUpload(const RECT& area) {
    if (IsEmpty(area))
        return;
    if (IsEmpty(owedUpload_))
        owedUpload_ = area;
    else
        UnionRect(&owedUpload_, &owedUpload_, &area);
}

void Texture::UnlockRect() {
    if (!locked_)
        return;
    if (IDirect3DTexture9* target = LockTarget())
        target->UnlockRect(0);
    locked_ = false;
    lockBits_ = nullptr;
    lockPitch_ = 0;
    lockWidth_ = lockHeight_ = 0;
    lockWhole_ = false;
    const RECT owed = owedUpload_;
    owedUpload_ = RECT();
    // A managed texture uploads what was locked by itself; a mirror only what is owed.
    if (!IsEmpty(owed))
        Upload(&owed);
}

bool Texture::LockWhole(WholeLock& lock) {
    lock = WholeLock();
    if (locked_) {
        // The caller's lock: used as it is and left open. A lock of a part is not the texture.
        if (!lockWhole_)
            return false;
        lock.bits = lockBits_;
        lock.pitch = lockPitch_;
        lock.width = lockWidth_;
        lock.height = lockHeight_;
        lock.format = format_;
        return lock.bits != nullptr;
    }
    void* bits = nullptr;
    if (!LockRect(nullptr, &bits, &lock.pitch, &lock.width, &lock.height, &lock.format))
        return false;
    lock.bits = static_cast<uint8_t*>(bits);
    lock.opened = true;
    return lock.bits != nullptr;
}

void Texture::EndLock(const WholeLock& lock) {
    if (lock.opened)
        UnlockRect();
}

bool Texture::FillRect(D3DCOLOR argb, bool alphaOnly) {
    WholeLock lock;
    if (!LockWhole(lock) || lock.pitch <= 0) {
        EndLock(lock);
        return false;
    }
    const FillWords words = FillWordsFor(lock.format, argb);
    const size_t perRow = static_cast<size_t>(lock.pitch) / 4;
    for (uint32_t y = lock.height; y-- > 0;) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(lock.bits + static_cast<size_t>(y) * lock.pitch);
        for (size_t x = perRow; x-- > 0;)
            row[x] = alphaOnly ? (row[x] & words.keep) | words.set : words.word;
    }
    if (!lock.opened) {
        // Inside the caller's lock: its unlock uploads the fill.
        OweUpload({0, 0, static_cast<LONG>(lock.width), static_cast<LONG>(lock.height)});
        return true;
    }
    EndLock(lock);
    UpdateTexture();
    return true;
}

} // namespace d3d9
