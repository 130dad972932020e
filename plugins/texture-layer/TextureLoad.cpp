// Pictures into textures: whole files through the engine's streams, decoded by D3DX.
#include "Texture.h"

#include "BrackwenError.h"
#include "BrackwenStream.h"
#include "ModuleManager.h"
#include "StreamBytes.h"
#include "TextureFormats.h"

#include <vector>

namespace d3d9 {
namespace {

// The platform's own words for a Win32 error, without the line end it brings.
void SystemText(DWORD error, wchar_t* text, DWORD capacity) {
    // The count excludes the terminator and is 0 on failure. The loop is then skipped and the text
    // becomes an empty string, so the caller can print it in either case.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, capacity, nullptr);
    while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L' '))
        --n;
    text[n] = L'\0';
}

} // namespace

void Texture::LogLoadFailure(const wchar_t* source, HRESULT cause) const {
    wchar_t text[512] = L"";
    // Win32 errors travel wrapped in an HRESULT: 0x80070002 has the Win32 facility and code 2,
    // which the system can describe. Other codes go to the manager, and the text stays empty when
    // it knows none.
    if (HRESULT_FACILITY(cause) == FACILITY_WIN32) {
        SystemText(HRESULT_CODE(cause), text, 512);
    } else if (d3d9::ID3d9Manager* manager = pellumar::Manager()) {
        const wchar_t* known = manager->GetErrorText(cause);
        if (known)
            lstrcpynW(text, known, 512);
    }
    ThrowErrorMessage(source, L"画像を読み込めませんでした [ %08x ] %s\n", cause, text);
}

bool Texture::CreateFromFile(const wchar_t* path, FormatClass formatClass, D3DCOLOR key) {
    if (!path)
        return false;
    const wchar_t* const source = L"Texture::CreateFromFile";
    ThrowErrorMessage(source, L"(%s)\n", path);
    // The old contents go before anything is tried, so a failed load does not leave the earlier
    // picture in place. SetImage therefore loads into a new object.
    Clear();
    if (!pellumar::Device())
        return false;
    // Without this reset, an error left over from an earlier call could be reported as the reason
    // the stream did not open.
    SetLastError(ERROR_SUCCESS);
    StreamHandle* stream = OpenStream(path, OpenRead);
    if (!stream) {
        // Found nowhere unless the file system says otherwise.
        const DWORD error = GetLastError();
        // An error of 0 would turn into a success code, so file not found takes its place.
        LogLoadFailure(source, HRESULT_FROM_WIN32(error ? error : ERROR_FILE_NOT_FOUND));
        return false;
    }
    // The stream is closed before decoding, which works on this copy alone. An empty result is
    // reported as invalid data and never reaches the decoder.
    const std::vector<uint8_t> bytes = pellumar::ReadWholeStream(stream);
    CloseStream(stream);
    const HRESULT hr =
        bytes.empty()
            ? static_cast<HRESULT>(D3DXERR_INVALIDDATA)
            : LoadFileInMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), formatClass, key);
    if (FAILED(hr))
        LogLoadFailure(source, hr);
    return SUCCEEDED(hr);
}

bool Texture::CreateFromMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                               D3DCOLOR key) {
    const wchar_t* const source = L"Texture::CreateFromMemory";
    ThrowErrorMessage(source, L"");
    Clear();
    const HRESULT hr = LoadFileInMemory(bytes, size, formatClass, key);
    if (FAILED(hr))
        LogLoadFailure(source, hr);
    return SUCCEEDED(hr);
}

bool Texture::CreateFromFileInMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                                     D3DCOLOR key) {
    // Same loading as CreateFromMemory, but a failure is not logged.
    return SUCCEEDED(LoadFileInMemory(bytes, size, formatClass, key));
}

HRESULT Texture::LoadFileInMemory(const void* bytes, uint32_t size, FormatClass formatClass,
                                  D3DCOLOR key) {
    if (!bytes || size == 0)
        return D3DXERR_INVALIDDATA;
    if (!pellumar::Device())
        return D3DERR_INVALIDCALL;
    // The header is read into a local first, so info_ changes only when it could be understood. It
    // must be set before LoadFromImageInfo, which takes the size and format from it.
    D3DXIMAGE_INFO info;
    const HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, size, &info);
    if (FAILED(hr)) {
        Clear();
        return hr;
    }
    info_ = info;
    return LoadFromImageInfo(bytes, size, formatClass, key);
}

bool Texture::CreateTextureFromImageInfo(const void* bytes, uint32_t size, FormatClass formatClass,
                                         D3DCOLOR key) {
    // info_ must already describe these same bytes; it is not read again here.
    return SUCCEEDED(LoadFromImageInfo(bytes, size, formatClass, key));
}

HRESULT Texture::LoadFromImageInfo(const void* bytes, uint32_t size, FormatClass formatClass,
                                   D3DCOLOR key) {
    IDirect3DDevice9* device = pellumar::Device();
    if (!bytes || size == 0)
        return D3DXERR_INVALIDDATA;
    if (!device)
        return D3DERR_INVALIDCALL;
    const uint32_t width = info_.Width, height = info_.Height;
    // A picture larger than the device's textures is refused rather than cut.
    if (width > pellumar::MaxTextureWidth() || height > pellumar::MaxTextureHeight())
        return D3DERR_INVALIDCALL;
    // The refusals above return before this point and leave the present texture alone. The lock
    // ends before the objects it may refer to are released.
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
    // With the hint class, any choice other than a 32-bit format becomes A8R8G8B8, even an unknown
    // one, so the test for an unknown format matters to the other classes.
    D3DFORMAT format = pellumar::Manager()->SelectFormat(formatClass, info_.Format);
    // Paletted and 16-bit pictures become 32-bit textures, which every path here can read.
    if (formatClass == FormatClassHint && !IsPixel32(format))
        format = D3DFMT_A8R8G8B8;
    if (format == D3DFMT_UNKNOWN) {
        Clear();
        return D3DERR_WRONGTEXTUREFORMAT;
    }
    surfaceType_ = SurfaceTexture;
    // Direct3D keeps a system memory copy of managed textures, so the picture survives a device
    // reset without being loaded again.
    pool_ = D3DPOOL_MANAGED;
    format_ = format;
    HRESULT hr = device->CreateTexture(textureWidth_, textureHeight_, 1, 0, format_,
                                       D3DPOOL_MANAGED, &texture_, nullptr);
    if (FAILED(hr)) {
        texture_ = nullptr;
        Clear();
        return hr;
    }
    IDirect3DSurface9* surface = nullptr;
    hr = texture_->GetSurfaceLevel(0, &surface);
    // A missing surface with a success code is turned into E_FAIL, since callers only test for
    // failure.
    if (FAILED(hr) || !surface) {
        Clear();
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The same rectangle serves as source and destination, so the picture is not scaled. If 300 by
    // 200 pixels go into a 512 by 256 texture, they fill its top left corner.
    const RECT area = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &area, bytes, size, &area,
                                         D3DX_FILTER_TRIANGLE, key, nullptr);
    // GetSurfaceLevel added a reference, which is given back before the result is tested so that
    // both outcomes release it.
    surface->Release();
    // An undecodable picture must not pass for a blank one.
    if (FAILED(hr)) {
        Clear();
        return hr;
    }
    UpdateTexture();
    LogCreated(L"Texture::CreateTextureFromImageInfo");
    return D3D_OK;
}

} // namespace d3d9
