// The texture layer's named commands.
#include "Texture.h"
#include "TextureFormats.h"
#include "TextureLayer.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace pellumar {
namespace {

using d3d9::Texture;

// A new texture, or the layer as it was when the picture could not be loaded.
intptr_t SetImage(TextureLayerRecord* record, intptr_t a, intptr_t b) {
    // The sign of b picks the source: 0 means a is the address of a path, a positive b means a is
    // the address of that many bytes in memory, and a negative b is refused.
    if (!a || b < 0)
        return 0;
    Texture* texture = new (std::nothrow) Texture;
    if (!texture)
        return 0;
    // The picture is loaded into a separate texture, so the record keeps its present one until the
    // load has succeeded. On failure the new object is still owned here and must be deleted.
    const bool loaded =
        b == 0 ? texture->CreateFromFile(reinterpret_cast<const wchar_t*>(a), FormatClassHint, 0)
               : texture->CreateFromMemory(reinterpret_cast<const void*>(a),
                                           static_cast<uint32_t>(b), FormatClassHint, 0);
    if (!loaded) {
        delete texture;
        return 0;
    }
    // The install has to come first: it sets the width and height from which the pivot is taken. A
    // picture of 101 by 50 puts the pivot at 50, 25, since the division drops the remainder.
    InstallTexture(record, texture);
    record->pivotX = record->width / 2;
    record->pivotY = record->height / 2;
    return 1;
}

// "Lock" of the whole texture, or "LockRect" of a rectangle of it; the rows are the lock's.
intptr_t Lock(TextureLayerRecord* record, const RECT* area, int32_t* pitchOut, int32_t* formatOut) {
    void* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // All failures leave before the record is written, so the lock fields keep what an earlier
    // lock stored. A lock that succeeds without giving an address counts as a failure too.
    if (!record->texture ||
        !record->texture->LockRect(area, &bits, &pitch, &width, &height, &format) || !bits)
        return 0;
    record->lockBits = bits;
    record->lockPitch = pitch;
    record->lockWidth = static_cast<int32_t>(width);
    record->lockHeight = static_cast<int32_t>(height);
    record->lockFormat = format;
    // One row pointer per locked row: the lock, not the layer's size, says how many exist.
    if (!record->rowTable && height > 0) {
        // Running out of memory here does not fail the lock: the caller still gets the address and
        // pitch, and only the line buffer command then returns null.
        record->rowTable = new (std::nothrow) void*[height];
        if (record->rowTable) {
            // Rows are pitch bytes apart, which may be more than the pixels need. With a pitch of
            // 256, row 3 starts 768 bytes after the first.
            for (uint32_t i = 0; i < height; ++i)
                record->rowTable[i] = static_cast<uint8_t*>(bits) + static_cast<size_t>(i) * pitch;
        }
    }
    if (pitchOut)
        *pitchOut = pitch;
    if (formatOut)
        *formatOut = format;
    return reinterpret_cast<intptr_t>(bits);
}

// A null rectangle is the whole texture, named: its unlock uploads it as it does any other.
intptr_t LockRect(TextureLayerRecord* record, const RECT* area, int32_t* pitchOut) {
    if (!record->texture)
        return 0;
    // The rectangle covers the allocated texture, not the logical size that SetSurfaceType reads
    // with GetWidth and GetHeight.
    const RECT whole = {0, 0, static_cast<LONG>(record->texture->GetTextureWidth()),
                        static_cast<LONG>(record->texture->GetTextureHeight())};
    return Lock(record, area ? area : &whole, pitchOut, nullptr);
}

intptr_t Unlock(TextureLayerRecord* record) {
    if (!record->texture)
        return 0;
    // The result is 1 whenever there is a texture, whether or not a lock was held.
    EndLock(record);
    return 1;
}

// Makes every pixel of the new back-buffer copy's mirror opaque; only 32-bit pixels are words.
void MakeOpaque(Texture* texture) {
    void* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0, height = 0;
    // The format is tested before locking, so no lock is left open for other formats. Once the
    // lock succeeds, every path reaches the UnlockRect below, even when no address came back.
    if (!d3d9::IsPixel32(texture->GetFormat()) ||
        !texture->LockRect(nullptr, &bits, &pitch, &width, &height, nullptr))
        return;
    if (bits) {
        for (uint32_t y = 0; y < height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) +
                                                        static_cast<size_t>(y) * pitch);
            // Only the top byte changes: 0x00123456 becomes 0xFF123456.
            for (uint32_t x = 0; x < width; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    texture->UnlockRect();
}

intptr_t SetSurfaceType(TextureLayerRecord* record, intptr_t type) {
    if (!record->texture)
        return 0;
    // The size is read now because InstallTexture drops the old texture, and the new one is
    // created from these values.
    const int32_t w = static_cast<int32_t>(record->texture->GetWidth());
    const int32_t h = static_cast<int32_t>(record->texture->GetHeight());
    Texture* texture = new (std::nothrow) Texture;
    if (!texture)
        return 0;
    switch (type) {
    case SurfaceRenderTarget:
        // 2048 is a minimum for each side separately: a 640 by 480 layer gets 2048 by 2048, a 3000
        // by 480 layer gets 3000 by 2048.
        texture->CreateRenderTarget(std::max(w, 2048), std::max(h, 2048), FormatClassQuality);
        break;
    case SurfaceTexture:
        texture->Create(w, h, FormatClassQuality);
        break;
    case SurfaceBackBufferCopy:
        if (texture->CreateFromBackBuffer())
            MakeOpaque(texture);
        break;
    case SurfaceDisplayFormat:
        texture->Create(w, h, FormatClassBackBuffer);
        break;
    default:
        break;
    }
    // From here the record owns the new texture. The value returned is the type the texture itself
    // reports, not the one asked for.
    InstallTexture(record, texture);
    return texture->GetSurfaceType();
}

bool Is(const wchar_t* command, const wchar_t* name) {
    // Case matters, and at most LAYER_COMMAND_MAX_LENGTH characters are compared, so names that
    // differ only after that point count as equal.
    return std::wcsncmp(command, name, LAYER_COMMAND_MAX_LENGTH) == 0;
}

} // namespace

// The command decides whether a and b are addresses, sizes, colours or unused. A result of 0 can
// mean failure, an unknown command or a real zero, and the caller cannot tell these apart.
intptr_t BRACKWEN_CALL Invoke(LayerRecord* layer, const wchar_t* command, intptr_t a, intptr_t b) {
    TextureLayerRecord* record = AsRecord(layer);
    if (!record || !command)
        return 0;
    // This may be null, so commands that use it test it first. It must not be used after SetImage
    // or SetSurfaceType, which can delete the texture behind it; both return at once.
    Texture* texture = record->texture;
    if (Is(command, LAYER_COMMAND_SET_IMAGE))
        return SetImage(record, a, b);
    if (Is(command, LAYER_COMMAND_FILL_RECT) || Is(command, LAYER_COMMAND_FILL_ALPHA_RECT)) {
        // A texture without pixels on the device cannot fill itself.
        if (!texture || !texture->DeviceTexture())
            return 0;
        return texture->FillRect(static_cast<D3DCOLOR>(b),
                                 Is(command, LAYER_COMMAND_FILL_ALPHA_RECT))
                   ? 1
                   : 0;
    }
    if (Is(command, LAYER_COMMAND_GET_DC)) {
        HDC dc = nullptr;
        return texture && texture->GetDC(&dc) ? reinterpret_cast<intptr_t>(dc) : 0;
    }
    if (Is(command, LAYER_COMMAND_DELETE_DC)) {
        // The DC is given back before UpdateTexture runs, so GDI has finished with the pixels by
        // then. DrawThroughGdi sends this command for each DC it obtained.
        if (a && texture) {
            texture->ReleaseDC(reinterpret_cast<HDC>(a));
            texture->UpdateTexture();
        }
        return 1;
    }
    if (Is(command, LAYER_COMMAND_GET_LINE_BUFFER)) {
        // Either address may be null. The pitch and format are the ones stored by the last
        // successful lock.
        if (a)
            *reinterpret_cast<int32_t*>(a) = record->lockPitch;
        if (b)
            *reinterpret_cast<int32_t*>(b) = record->lockFormat;
        return reinterpret_cast<intptr_t>(record->rowTable);
    }
    if (Is(command, LAYER_COMMAND_LOCK))
        return Lock(record, nullptr, reinterpret_cast<int32_t*>(a), reinterpret_cast<int32_t*>(b));
    if (Is(command, LAYER_COMMAND_UNLOCK))
        return Unlock(record);
    if (Is(command, LAYER_COMMAND_GET_LOCK_SIZE)) {
        // Unlike the line buffer command, both addresses are required, and nothing is written when
        // one is missing.
        if (!a || !b)
            return 0;
        *reinterpret_cast<int32_t*>(a) = record->lockWidth;
        *reinterpret_cast<int32_t*>(b) = record->lockHeight;
        return 1;
    }
    if (Is(command, LAYER_COMMAND_RESET) || Is(command, LAYER_COMMAND_RESTORE)) {
        if (!texture)
            return 0;
        if (Is(command, LAYER_COMMAND_RESET))
            texture->Reset();
        else
            texture->Restore();
        return 1;
    }
    if (Is(command, LAYER_COMMAND_SET_SURFACE_TYPE))
        return SetSurfaceType(record, a);
    if (Is(command, LAYER_COMMAND_GET_SURFACE_TYPE))
        return texture ? texture->GetSurfaceType() : 0;
    if (Is(command, LAYER_COMMAND_SET_RENDER_TARGET))
        return texture && texture->SetRenderTarget() ? 1 : 0;
    if (Is(command, LAYER_COMMAND_LOCK_RECT))
        return LockRect(record, reinterpret_cast<const RECT*>(a), reinterpret_cast<int32_t*>(b));
    return 0;
}

} // namespace pellumar
