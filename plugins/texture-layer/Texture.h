#pragma once

#include "BrackwenD3d9.h"

#include <cstdint>
#include <d3d9.h>
#include <d3dx9.h>

namespace d3d9 {

// The pixel store of a texture layer: one single-level Direct3D texture of power-of-two size
// holding a picture of a smaller logical size in its top-left corner, plus a system-memory
// mirror for render targets and back-buffer copies. Every operation needs the module's
// manager and its device; without them it does nothing and answers false or 0.
class Texture final {
public:
    Texture();
    // Ends an open lock, then releases the mirror and the device texture.
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    virtual void Reset();
    virtual void Restore();
    virtual bool Create(int32_t width, int32_t height, FormatClass formatClass);
    virtual bool CreateRenderTarget(int32_t width, int32_t height, FormatClass formatClass);
    virtual bool CreateFromBackBuffer();
    virtual bool CreateFromFile(const wchar_t* path, FormatClass formatClass, D3DCOLOR key);
    virtual bool CreateFromMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                                  D3DCOLOR key);
    // False when no pixel could be filled: no lock, or a lock of a part only is open.
    virtual bool FillRect(D3DCOLOR argb, bool alphaOnly);
    // A lock that is already open answers with its own values and stays open. A rectangle
    // must lie inside the allocated texture; the unlock then uploads it.
    virtual bool LockRect(const RECT* rect, void** bits, int32_t* pitch, uint32_t* width,
                          uint32_t* height, D3DFORMAT* format);
    // Uploads what the lock's rectangle covers and what fills and copies changed meanwhile.
    virtual void UnlockRect();
    virtual void UpdateTexture();
    virtual void GetSurface(IDirect3DSurface9** surface);
    virtual void GetLockSurface(IDirect3DSurface9** surface);
    virtual bool StretchRect(const RECT* dstRect, Texture* source, const RECT* srcRect, bool scale);
    virtual bool SetRenderTarget();
    virtual bool Reserved15();
    virtual bool GetDC(HDC* dc);
    virtual void ReleaseDC(HDC dc);
    virtual uint32_t GetWidth();
    virtual uint32_t GetHeight();
    virtual uint32_t GetTextureWidth();
    virtual uint32_t GetTextureHeight();
    virtual D3DFORMAT GetFormat();
    virtual int32_t GetSurfaceType();
    virtual bool CreateTextureFromImageInfo(const void* bytes, uint32_t size,
                                            FormatClass formatClass, D3DCOLOR key);
    virtual bool CreateFromFileInMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                                        D3DCOLOR key);

    // The device texture the quad samples; null without one.
    IDirect3DTexture9* DeviceTexture() const { return texture_; }
    bool IsLocked() const { return locked_; }

private:
    // A lock of the whole texture: the caller's open one, or one taken here (opened).
    struct WholeLock {
        uint8_t* bits = nullptr;
        int32_t pitch = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        bool opened = false;
    };
    bool LockWhole(WholeLock& lock);
    void EndLock(const WholeLock& lock);
    // Pixels of the mirror written while it is locked, uploaded by the unlock.
    void OweUpload(const RECT& area);
    // The mirror's area (null: all of it) to the device texture.
    void Upload(const RECT* area);
    IDirect3DTexture9* LockTarget() const;
    void LogCreated(const wchar_t* source) const;
    // Gives up everything: a fresh object again.
    void Clear();
    bool SizeFor(int32_t width, int32_t height);
    bool CreateMirrored(const wchar_t* source, D3DFORMAT format, int32_t surfaceType);
    bool CopyByDevice(IDirect3DSurface9* src, const RECT& srcRect, IDirect3DSurface9* dst,
                      const RECT& dstRect);
    bool CopyByGdi(IDirect3DSurface9* src, const RECT& srcRect, IDirect3DSurface9* dst,
                   const RECT& dstRect);
    bool CopyBySoftware(Texture* source, const RECT& srcRect, const RECT& dstRect);
    // The loads, with the cause of a failure: a Direct3D, D3DX or Win32 result.
    HRESULT LoadFileInMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                             D3DCOLOR key);
    HRESULT LoadFromImageInfo(const void* bytes, uint32_t size, FormatClass formatClass,
                              D3DCOLOR key);
    void LogLoadFailure(const wchar_t* source, HRESULT cause) const;

    D3DXIMAGE_INFO info_;
    D3DFORMAT format_;
    uint32_t textureWidth_;
    uint32_t textureHeight_;
    bool locked_;
    int32_t surfaceType_;
    IDirect3DTexture9* texture_;
    IDirect3DTexture9* mirror_;
    D3DPOOL pool_;
    // The open lock's values, answered again to a second LockRect.
    uint8_t* lockBits_;
    int32_t lockPitch_;
    uint32_t lockWidth_;
    uint32_t lockHeight_;
    bool lockWhole_;
    // Empty while nothing is owed.
    RECT owedUpload_;
};

} // namespace d3d9
