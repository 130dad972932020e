/*
 * Creates a layer's Direct3D texture, hands out its surfaces, uploads its mirror and brings it
 * through a device reset. Two kinds of storage share the class: a managed texture that is locked
 * directly, and a default-pool texture paired with a system-memory mirror that takes the writes
 * and is then uploaded. LockTarget chooses between them for the surface and DC methods. The
 * creation methods here begin with Clear, so the former picture is gone even when the new creation
 * fails. Reset gives up the default-pool texture, and Restore later makes it again and refills it
 * from the mirror.
 */
#include "Texture.h"

#include "BrackwenError.h"
#include "ModuleManager.h"

#include <algorithm>

namespace d3d9 {
namespace {

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
template <typename T> void ReleaseInterface(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Doubles from 1 up to the wanted side, but never past the device's limit.
uint32_t AllocatedSide(uint32_t wanted, uint32_t limit) {
    // With a limit of 2048, a wanted side of 300 gives 512 and one of 5000 gives 2048. A limit
    // that is no power of two can be overshot: wanting 5000 under a limit of 3000 reaches 4096,
    // and the second loop halves that to 2048. A wanted side of 0 gives 1, so the texture never
    // has an empty side.
    uint32_t side = 1;
    while (side < wanted && side < limit)
        side <<= 1;
    while (side > limit && side > 1)
        side >>= 1;
    return side;
}

const wchar_t* const CreationFailed = L"テクスチャの生成に失敗しました [ %d x %d ] [ %08x ]\n";

} // namespace

Texture::Texture()
    : info_(), format_(D3DFMT_UNKNOWN), textureWidth_(0), textureHeight_(0), locked_(false),
      surfaceType_(SurfaceTexture), texture_(nullptr), mirror_(nullptr), pool_(D3DPOOL_DEFAULT),
      lockBits_(nullptr), lockPitch_(0), lockWidth_(0), lockHeight_(0), lockWhole_(false),
      owedUpload_() {}

void Texture::LogCreated(const wchar_t* source) const {
    d3d9::ID3d9Manager* manager = pellumar::Manager();
    const wchar_t* name = manager ? manager->GetFormatName(format_) : nullptr;
    ThrowErrorMessage(source, L"SIZE [ %d x %d ] FORMAT [ %s ] : Success!\n", textureWidth_,
                      textureHeight_, name ? name : L"");
}

Texture::~Texture() {
    Clear();
}

void Texture::Clear() {
    // What is given up needs no upload.
    owedUpload_ = RECT();
    // Comes before the releases, so that an open lock is ended while its texture still exists.
    UnlockRect();
    ReleaseInterface(mirror_);
    ReleaseInterface(texture_);
    info_ = D3DXIMAGE_INFO();
    format_ = D3DFMT_UNKNOWN;
    textureWidth_ = textureHeight_ = 0;
    surfaceType_ = SurfaceTexture;
    pool_ = D3DPOOL_DEFAULT;
}

bool Texture::SizeFor(int32_t width, int32_t height) {
    // A negative side is an empty one; the logical size never exceeds what was allocated.
    const uint32_t w = width < 0 ? 0 : static_cast<uint32_t>(width);
    const uint32_t h = height < 0 ? 0 : static_cast<uint32_t>(height);
    textureWidth_ = AllocatedSide(w, pellumar::MaxTextureWidth());
    textureHeight_ = AllocatedSide(h, pellumar::MaxTextureHeight());
    // A 300 x 200 picture gets a 512 x 256 texture and keeps 300 x 200 as its logical size; under
    // a limit of 2048, a width of 5000 is cut to 2048 in both.
    info_.Width = std::min(w, textureWidth_);
    info_.Height = std::min(h, textureHeight_);
    return true;
}

void Texture::Reset() {
    // Direct3D 9 refuses to reset a device while default-pool resources are alive, whereas managed
    // textures survive the reset. The mirror lives in system memory and is kept, as Restore needs
    // its picture.
    if (pool_ == D3DPOOL_DEFAULT)
        ReleaseInterface(texture_);
}

void Texture::Restore() {
    // A managed texture was never given up, and without a mirror there is no picture to put back.
    if (pool_ != D3DPOOL_DEFAULT || !mirror_)
        return;
    IDirect3DDevice9* device = pellumar::Device();
    // Only a texture that Reset gave up is made again: a second one would stay in the
    // default pool and block the device's next reset.
    if (!texture_ && device &&
        (surfaceType_ == SurfaceRenderTarget || surfaceType_ == SurfaceTexture)) {
        const DWORD usage = surfaceType_ == SurfaceRenderTarget ? D3DUSAGE_RENDERTARGET : 0;
        const HRESULT hr = device->CreateTexture(textureWidth_, textureHeight_, 1, usage, format_,
                                                 pool_, &texture_, nullptr);
        if (FAILED(hr)) {
            texture_ = nullptr;
            ThrowErrorMessage(L"Texture::Restore", L"テクスチャの生成に失敗しました [ %08x ]\n",
                              hr);
        }
    }
    // Refills the texture from the mirror unless the mirror is locked. If the creation above
    // failed, Upload finds no texture and returns.
    UpdateTexture();
}

bool Texture::Create(int32_t width, int32_t height, FormatClass formatClass) {
    Clear();
    IDirect3DDevice9* device = pellumar::Device();
    if (!device)
        return false;
    // Device() answers non-null only when a manager is stored, so Manager() needs no check of its
    // own.
    format_ = pellumar::Manager()->SelectFormat(formatClass, D3DFMT_UNKNOWN);
    info_.Format = format_;
    surfaceType_ = SurfaceTexture;
    pool_ = D3DPOOL_MANAGED;
    SizeFor(width, height);
    const HRESULT hr = D3DXCreateTexture(device, textureWidth_, textureHeight_, 1, 0, format_,
                                         D3DPOOL_MANAGED, &texture_);
    if (FAILED(hr)) {
        texture_ = nullptr;
        ThrowErrorMessage(L"Texture::Create", CreationFailed, textureWidth_, textureHeight_, hr);
        return false;
    }
    // D3DX may pick another format or size than asked for: the texture's own are kept.
    D3DSURFACE_DESC desc;
    if (SUCCEEDED(texture_->GetLevelDesc(0, &desc))) {
        format_ = desc.Format;
        textureWidth_ = desc.Width;
        textureHeight_ = desc.Height;
        // If the texture came out smaller than asked for, the logical size shrinks with it, as it
        // must never exceed the allocated one.
        info_.Width = std::min<uint32_t>(info_.Width, textureWidth_);
        info_.Height = std::min<uint32_t>(info_.Height, textureHeight_);
    }
    LogCreated(L"Texture::Create");
    return true;
}

// Expects the caller to have checked the device and set textureWidth_ and textureHeight_. Both
// textures get the same size and format because the device's UpdateTexture copies from system
// memory to the default pool without converting or scaling.
bool Texture::CreateMirrored(const wchar_t* source, D3DFORMAT format, int32_t surfaceType) {
    IDirect3DDevice9* device = pellumar::Device();
    format_ = format;
    info_.Format = format;
    surfaceType_ = surfaceType;
    pool_ = D3DPOOL_DEFAULT;
    HRESULT hr = device->CreateTexture(textureWidth_, textureHeight_, 1, 0, format_,
                                       D3DPOOL_SYSTEMMEM, &mirror_, nullptr);
    if (FAILED(hr)) {
        mirror_ = nullptr;
        ThrowErrorMessage(source, L"ベーステクスチャの生成に失敗しました [ %d x %d ] [ %08x ]\n",
                          textureWidth_, textureHeight_, hr);
        return false;
    }
    hr = device->CreateTexture(textureWidth_, textureHeight_, 1, D3DUSAGE_RENDERTARGET, format_,
                               D3DPOOL_DEFAULT, &texture_, nullptr);
    if (FAILED(hr)) {
        // The mirror is kept, so a later Restore, finding a mirror but no texture, tries this
        // creation again.
        texture_ = nullptr;
        ThrowErrorMessage(source, CreationFailed, textureWidth_, textureHeight_, hr);
        return false;
    }
    return true;
}

bool Texture::CreateRenderTarget(int32_t width, int32_t height, FormatClass formatClass) {
    Clear();
    if (!pellumar::Device())
        return false;
    SizeFor(width, height);
    const D3DFORMAT format = pellumar::Manager()->SelectFormat(formatClass, D3DFMT_UNKNOWN);
    if (!CreateMirrored(L"Texture::CreateRenderTarget", format, SurfaceRenderTarget))
        return false;
    LogCreated(L"Texture::CreateRenderTarget");
    return true;
}

bool Texture::CreateFromBackBuffer() {
    Clear();
    IDirect3DDevice9* device = pellumar::Device();
    if (!device)
        return false;
    const wchar_t* const source = L"Texture::CreateFromBackBuffer";
    IDirect3DSurface9* backBuffer = nullptr;
    // GetBackBuffer adds a reference, which each exit below has to release.
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    if (FAILED(hr) || !backBuffer) {
        ThrowErrorMessage(source, L"バックバッファの取得に失敗しました [ %08x ]\n", hr);
        return false;
    }
    D3DSURFACE_DESC desc;
    hr = backBuffer->GetDesc(&desc);
    if (FAILED(hr)) {
        ThrowErrorMessage(source, L"サーフェイス情報の取得に失敗しました [ %08x ]\n", hr);
        backBuffer->Release();
        return false;
    }
    // The manager's choice for back buffers wins; the surface's own format steps in when there is
    // none.
    D3DFORMAT format = pellumar::Manager()->SelectFormat(FormatClassBackBuffer, D3DFMT_UNKNOWN);
    if (format == D3DFMT_UNKNOWN)
        format = desc.Format;
    // SizeFor is not used: the texture takes the back buffer's exact size, so 800 x 600 stays 800
    // x 600 and the logical and allocated sizes agree.
    info_.Width = textureWidth_ = desc.Width;
    info_.Height = textureHeight_ = desc.Height;
    if (!CreateMirrored(source, format, SurfaceRenderTarget)) {
        backBuffer->Release();
        return false;
    }
    IDirect3DSurface9* level = nullptr;
    if (SUCCEEDED(mirror_->GetSurfaceLevel(0, &level)) && level) {
        // GetRenderTargetData fails when, for instance, the formats differ or the back buffer is
        // multisampled. GDI is the second attempt, and each DC obtained is released before its
        // surface.
        if (FAILED(device->GetRenderTargetData(backBuffer, level))) {
            HDC from = nullptr, to = nullptr;
            if (SUCCEEDED(backBuffer->GetDC(&from))) {
                if (SUCCEEDED(level->GetDC(&to))) {
                    BitBlt(to, 0, 0, desc.Width, desc.Height, from, 0, 0, SRCCOPY);
                    level->ReleaseDC(to);
                }
                backBuffer->ReleaseDC(from);
            }
        }
        level->Release();
    }
    backBuffer->Release();
    // Up to here the picture is in the mirror alone; this carries it to the device texture.
    UpdateTexture();
    LogCreated(source);
    return true;
}

void Texture::UpdateTexture() {
    // A locked mirror is not uploaded: the caller's lock is still writing it.
    if (!locked_)
        Upload(nullptr);
}

void Texture::Upload(const RECT* area) {
    IDirect3DDevice9* device = pellumar::Device();
    // A managed texture has no mirror and leaves here: the runtime uploads its changes by itself.
    if (!texture_ || !mirror_ || !device)
        return;
    mirror_->AddDirtyRect(area);
    // The mirror's dirty part is what goes up. Marking a part of the device texture too makes
    // the runtime fetch that texture back first, which costs more than the upload.
    if (!area)
        texture_->AddDirtyRect(nullptr);
    const HRESULT hr = device->UpdateTexture(mirror_, texture_);
    if (FAILED(hr))
        ThrowErrorMessage(L"Texture::UpdateTexture", L"テクスチャの生成に失敗しました [ %08x ]\n",
                          hr);
}

void Texture::GetSurface(IDirect3DSurface9** surface) {
    if (!surface)
        return;
    *surface = nullptr;
    // GetSurfaceLevel adds a reference, so a caller that receives a surface must release it.
    if (texture_ && FAILED(texture_->GetSurfaceLevel(0, surface)))
        *surface = nullptr;
}

void Texture::GetLockSurface(IDirect3DSurface9** surface) {
    if (!surface)
        return;
    *surface = nullptr;
    IDirect3DTexture9* target = LockTarget();
    if (target && FAILED(target->GetSurfaceLevel(0, surface)))
        *surface = nullptr;
}

// Writes go to the mirror whenever there is one. A default-pool texture without a mirror gives
// null, since it cannot be locked.
IDirect3DTexture9* Texture::LockTarget() const {
    if (mirror_)
        return mirror_;
    return pool_ == D3DPOOL_MANAGED ? texture_ : nullptr;
}

bool Texture::SetRenderTarget() {
    IDirect3DDevice9* device = pellumar::Device();
    IDirect3DSurface9* surface = nullptr;
    GetSurface(&surface);
    if (!device || !surface) {
        if (surface)
            surface->Release();
        return false;
    }
    const HRESULT hr = device->SetRenderTarget(0, surface);
    // The device keeps its own reference to its render target, so this one can go at once.
    surface->Release();
    return SUCCEEDED(hr);
}

bool Texture::Reserved15() {
    return false;
}

bool Texture::GetDC(HDC* dc) {
    if (!dc)
        return false;
    *dc = nullptr;
    // Between Reset and Restore the mirror still exists, but no DC is given out for it.
    if (!texture_)
        return false;
    IDirect3DSurface9* surface = nullptr;
    GetLockSurface(&surface);
    if (!surface)
        return false;
    const HRESULT hr = surface->GetDC(dc);
    // The level belongs to its texture, so the DC outlives this reference; ReleaseDC fetches the
    // same level again to give it back.
    surface->Release();
    if (FAILED(hr))
        *dc = nullptr;
    return *dc != nullptr;
}

void Texture::ReleaseDC(HDC dc) {
    IDirect3DSurface9* surface = nullptr;
    GetLockSurface(&surface);
    if (!surface)
        return;
    // Nothing is uploaded here: what was drawn into a mirror reaches the device texture with a
    // later upload.
    surface->ReleaseDC(dc);
    surface->Release();
}

// The logical side: a picture 300 wide answers 300 here and 512 from GetTextureWidth.
uint32_t Texture::GetWidth() {
    return info_.Width;
}

uint32_t Texture::GetHeight() {
    return info_.Height;
}

uint32_t Texture::GetTextureWidth() {
    return textureWidth_;
}

uint32_t Texture::GetTextureHeight() {
    return textureHeight_;
}

D3DFORMAT Texture::GetFormat() {
    return format_;
}

int32_t Texture::GetSurfaceType() {
    return surfaceType_;
}

} // namespace d3d9
