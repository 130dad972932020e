// Pictures into textures: whole files through the engine's streams, decoded by D3DX.
#include "Texture.h"

#include "BrackwenError.h"
#include "BrackwenStream.h"
#include "ModuleManager.h"
#include "StreamBytes.h"
#include "TextureFormats.h"

#include <vector>

namespace d3d9 {

// A null path returns before Clear and keeps the current texture; every later failure leaves it
// cleared. A missing device is found before the stream is opened, so there is nothing to close on
// that path.
bool Texture::CreateFromFile(const wchar_t* path, FormatClass formatClass, D3DCOLOR key) {
    if (!path)
        return false;
    ThrowErrorMessage(L"Texture::CreateFromFile", L"(%s)\n", path);
    Clear();
    if (!pellumar::Device())
        return false;
    StreamHandle* stream = OpenStream(path, OpenRead);
    if (!stream)
        return false;
    // The whole file is read into memory so that the stream can be closed before the decoding,
    // whose failure paths then need not close it. An empty result counts as failure.
    const std::vector<uint8_t> bytes = pellumar::ReadWholeStream(stream);
    CloseStream(stream);
    if (bytes.empty())
        return false;
    return CreateFromFileInMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), formatClass,
                                  key);
}

bool Texture::CreateFromMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                               D3DCOLOR key) {
    ThrowErrorMessage(L"Texture::CreateFromMemory", L"");
    Clear();
    return CreateFromFileInMemory(bytes, size, formatClass, key);
}

// Reads only the picture's header here, because CreateTextureFromImageInfo takes the size and
// format from info_. Missing bytes or a missing device return without a Clear of their own; an
// unreadable header clears the texture.
bool Texture::CreateFromFileInMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                                     D3DCOLOR key) {
    if (!bytes || size == 0 || !pellumar::Device())
        return false;
    D3DXIMAGE_INFO info;
    if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes, size, &info))) {
        Clear();
        return false;
    }
    info_ = info;
    return CreateTextureFromImageInfo(bytes, size, formatClass, key);
}

// Expects info_ to describe these same bytes. The checks down to the size limit come before
// anything is released.
bool Texture::CreateTextureFromImageInfo(const void* bytes, uint32_t size, FormatClass formatClass,
                                         D3DCOLOR key) {
    IDirect3DDevice9* device = pellumar::Device();
    if (!bytes || size == 0 || !device)
        return false;
    const uint32_t width = info_.Width, height = info_.Height;
    // A picture larger than the device's textures is refused rather than cut.
    if (width > pellumar::MaxTextureWidth() || height > pellumar::MaxTextureHeight())
        return false;
    // The lock has to end while the mirror or texture it was opened on still exists, so this stays
    // ahead of both releases.
    UnlockRect();
    if (mirror_) {
        mirror_->Release();
        mirror_ = nullptr;
    }
    if (texture_) {
        texture_->Release();
        texture_ = nullptr;
    }
    SizeFor(static_cast<int32_t>(width), static_cast<int32_t>(height));
    D3DFORMAT format = pellumar::Manager()->SelectFormat(formatClass, info_.Format);
    // Paletted and 16-bit pictures become 32-bit textures, which every path here can read.
    if (formatClass == FormatClassHint && !IsPixel32(format))
        format = D3DFMT_A8R8G8B8;
    if (format == D3DFMT_UNKNOWN) {
        Clear();
        return false;
    }
    surfaceType_ = SurfaceTexture;
    // Direct3D keeps a system-memory copy of a managed texture, so it can be locked directly and
    // survives a device reset.
    pool_ = D3DPOOL_MANAGED;
    format_ = format;
    if (FAILED(device->CreateTexture(textureWidth_, textureHeight_, 1, 0, format_, D3DPOOL_MANAGED,
                                     &texture_, nullptr))) {
        texture_ = nullptr;
        Clear();
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture_->GetSurfaceLevel(0, &surface)) || !surface) {
        Clear();
        return false;
    }
    // The same rectangle serves as source and destination, so the picture is copied unscaled to
    // the top left. A null destination would stretch it over the whole surface: 300x200 pixels in
    // a 512x256 texture would be enlarged. A key of 0 turns colour keying off.
    const RECT area = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    const HRESULT hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &area, bytes, size, &area,
                                                       D3DX_FILTER_TRIANGLE, key, nullptr);
    // GetSurfaceLevel added a reference, which is given back before the result is tested so that
    // both outcomes release it.
    surface->Release();
    // An undecodable picture must not pass for a blank one.
    if (FAILED(hr)) {
        Clear();
        return false;
    }
    UpdateTexture();
    LogCreated(L"Texture::CreateTextureFromImageInfo");
    return true;
}

} // namespace d3d9
