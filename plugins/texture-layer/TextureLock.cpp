// Locks and fills: the mirror of a default-pool texture, the managed texture itself.
#include "Texture.h"

#include "BrackwenError.h"
#include "TextureFormats.h"

namespace d3d9 {

// Each output pointer may be null. While a lock is open, rect is ignored and the answer describes
// the open lock, which may cover another area.
bool Texture::LockRect(const RECT* rect, void** bits, int32_t* pitch, uint32_t* width,
                       uint32_t* height, D3DFORMAT* format) {
    if (!locked_) {
        if (!texture_)
            return false;
        IDirect3DTexture9* target = LockTarget();
        D3DLOCKED_RECT locked = {};
        const HRESULT hr = target ? target->LockRect(0, &locked, rect, 0) : D3DERR_INVALIDCALL;
        if (FAILED(hr)) {
            ThrowErrorMessage(L"Texture::LockRect", L"テクスチャのロックに失敗しました [ %08x ]\n",
                              hr);
            return false;
        }
        locked_ = true;
        lockBits_ = static_cast<uint8_t*>(locked.pBits);
        lockPitch_ = locked.Pitch;
        // A rect of {10, 20, 74, 52} gives 64 by 32, with the bits starting at its top-left pixel.
        // The pitch is still that of the full texture, so rows must be stepped by pitch and not by
        // width.
        lockWidth_ = rect ? static_cast<uint32_t>(rect->right - rect->left) : textureWidth_;
        lockHeight_ = rect ? static_cast<uint32_t>(rect->bottom - rect->top) : textureHeight_;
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

// Does nothing without an open lock, so cleanup code can call it freely. Pointers handed out by
// LockRect end here.
void Texture::UnlockRect() {
    if (!locked_)
        return;
    if (IDirect3DTexture9* target = LockTarget())
        target->UnlockRect(0);
    locked_ = false;
    lockBits_ = nullptr;
    lockPitch_ = 0;
    lockWidth_ = lockHeight_ = 0;
}

// Gives access to the full texture whether or not a lock is open. Pair it with EndLock, even after
// a false result, because a lock may have been opened.
bool Texture::LockWhole(WholeLock& lock) {
    lock = WholeLock();
    if (locked_) {
        // The caller's lock: used as it is and left open. It may cover a part only.
        if (lockWidth_ != textureWidth_ || lockHeight_ != textureHeight_)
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
    // Set before the bits are tested, so that EndLock still closes a lock that returned null bits.
    lock.opened = true;
    return lock.bits != nullptr;
}

void Texture::EndLock(const WholeLock& lock) {
    if (lock.opened)
        UnlockRect();
}

void Texture::FillRect(D3DCOLOR argb, bool alphaOnly) {
    WholeLock lock;
    if (!LockWhole(lock) || lock.pitch <= 0) {
        EndLock(lock);
        return;
    }
    const FillWords words = FillWordsFor(lock.format, argb);
    // Counts 4-byte words from the pitch, so padding at the row ends is filled too: a pitch of
    // 1024 gives 256 words.
    const size_t perRow = static_cast<size_t>(lock.pitch) / 4;
    // Testing before the decrement lets the unsigned index reach 0 without wrapping, and a height
    // of 0 skips the loop.
    for (uint32_t y = lock.height; y-- > 0;) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(lock.bits + static_cast<size_t>(y) * lock.pitch);
        for (size_t x = perRow; x-- > 0;)
            row[x] = alphaOnly ? (row[x] & words.keep) | words.set : words.word;
    }
    EndLock(lock);
    UpdateTexture();
}

} // namespace d3d9
