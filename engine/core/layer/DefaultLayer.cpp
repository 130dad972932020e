#include "layer/DefaultLayer.h"

#include "layer/DefaultLayerBlend.h"
#include "layer/DefaultLayerRecord.h"
#include "layer/LayerCalls.h"
#include "layer/LayerRows.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

DefaultLayerRecord* Data(LayerRecord* layer) {
    return reinterpret_cast<DefaultLayerRecord*>(layer);
}

bool IsCommand(const wchar_t* command, const wchar_t* name) {
    return std::wcsncmp(command, name, LAYER_COMMAND_MAX_LENGTH) == 0;
}

// Gives an open device context its own bitmap back, so that the layer's bitmap can be
// deleted; the context itself stays the caller's.
void DeselectBitmap(DefaultLayerRecord* d) {
    if (d->openContext && d->keptBitmap)
        SelectObject(d->openContext, d->keptBitmap);
    d->openContext = nullptr;
    d->keptBitmap = nullptr;
}

void FreePixelStore(DefaultLayerRecord* d) {
    if (d->bitmap) {
        DeselectBitmap(d);
        DeleteObject(d->bitmap);
        d->bitmap = nullptr;
        d->pixels = nullptr;
    }
    delete[] d->rowTable;
    d->rowTable = nullptr;
}

int32_t BRACKWEN_CALL Reserved0(LayerRecord*) {
    return 0;
}

int32_t BRACKWEN_CALL ReleaseTemplate(LayerRecord* layer) {
    if (!layer)
        return 0;
    DefaultLayerRecord* d = Data(layer);
    if (--d->referenceCount != 0)
        return 0;
    delete[] d->name;
    d->name = nullptr;
    FreePixelStore(d);
    d->bounds = {0, 0, 0, 0};
    d->stride = 0;
    return 1;
}

int32_t BRACKWEN_CALL ReleaseInstance(LayerRecord* layer) {
    if (ReleaseTemplate(layer) != 1)
        return 0;
    ::operator delete(layer);
    return 1;
}

void BRACKWEN_CALL SetName(LayerRecord* layer, const wchar_t* name) {
    if (!layer || !name)
        return;
    wchar_t* copy = new (std::nothrow) wchar_t[LAYER_NAME_MAX_LENGTH + 1];
    if (!copy)
        return;
    // The caller may hand back the layer's own name.
    std::wcsncpy(copy, name, LAYER_NAME_MAX_LENGTH);
    copy[LAYER_NAME_MAX_LENGTH] = L'\0';
    DefaultLayerRecord* d = Data(layer);
    delete[] d->name;
    d->name = copy;
}

const wchar_t* BRACKWEN_CALL GetName(LayerRecord* layer) {
    return layer ? Data(layer)->name : nullptr;
}

const wchar_t* BRACKWEN_CALL GetLayerType() {
    return LAYER_TYPE_DEFAULT;
}

void BRACKWEN_CALL SetMaskLayer(LayerRecord* layer, LayerRecord* mask) {
    if (layer)
        Data(layer)->maskLayer = mask;
}
LayerRecord* BRACKWEN_CALL GetMaskLayer(LayerRecord* layer) {
    return layer ? Data(layer)->maskLayer : nullptr;
}

void BRACKWEN_CALL SetPos(LayerRecord* layer, int32_t x, int32_t y) {
    if (!layer)
        return;
    Data(layer)->x = x;
    Data(layer)->y = y;
}
int32_t BRACKWEN_CALL GetPosX(LayerRecord* layer) {
    return layer ? Data(layer)->x : 0;
}
int32_t BRACKWEN_CALL GetPosY(LayerRecord* layer) {
    return layer ? Data(layer)->y : 0;
}

// Rotation and pivot are not drawn by this layer, so they are not kept either.
void BRACKWEN_CALL SetPivot(LayerRecord*, int32_t, int32_t) {}
int32_t BRACKWEN_CALL GetPivot(LayerRecord*) {
    return 0;
}
void BRACKWEN_CALL SetRotation(LayerRecord*, float) {}
float BRACKWEN_CALL GetRotation(LayerRecord*) {
    return 0.0f;
}

void BRACKWEN_CALL Create(LayerRecord* layer, int32_t width, int32_t height) {
    if (!layer)
        return;
    DefaultLayerRecord* d = Data(layer);
    d->width = width;
    d->height = height;
    FreePixelStore(d);
    d->bounds = {0, 0, 0, 0};
    d->stride = 0;

    if (width <= 0 || height <= 0)
        return;
    // CreateDIBSection takes the byte size as a 32-bit value: refuse what does not fit.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    if (bytes > 0x7FFFFFFFu)
        return;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    uint32_t** rows = new (std::nothrow) uint32_t*[static_cast<size_t>(height)];
    if (!rows)
        return;
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        delete[] rows;
        return;
    }
    uint32_t* pixels = static_cast<uint32_t*>(bits);
    for (int32_t i = 0; i < height; ++i)
        rows[i] = pixels + static_cast<size_t>(i) * static_cast<size_t>(width);
    d->bitmap = bitmap;
    d->pixels = pixels;
    d->rowTable = rows;
    d->bounds = {0, 0, width, height};
    d->stride = width * 4;
}

int32_t BRACKWEN_CALL GetWidth(LayerRecord* layer) {
    return layer ? Data(layer)->width : 0;
}
int32_t BRACKWEN_CALL GetHeight(LayerRecord* layer) {
    return layer ? Data(layer)->height : 0;
}

void BRACKWEN_CALL SetVisible(LayerRecord* layer, int32_t visible) {
    if (layer)
        Data(layer)->visible = visible;
}
int32_t BRACKWEN_CALL GetVisible(LayerRecord* layer) {
    return layer ? Data(layer)->visible : 0;
}

void BRACKWEN_CALL SetAlpha(LayerRecord* layer, uint8_t alpha) {
    if (layer)
        Data(layer)->alpha = alpha;
}
uint8_t BRACKWEN_CALL GetAlpha(LayerRecord* layer) {
    return layer ? Data(layer)->alpha : 0;
}

void BRACKWEN_CALL SetBlendMode(LayerRecord* layer, int32_t mode) {
    if (layer)
        Data(layer)->blendMode = mode;
}
int32_t BRACKWEN_CALL GetBlendMode(LayerRecord* layer) {
    return layer ? Data(layer)->blendMode : 0;
}

void BRACKWEN_CALL SetColor(LayerRecord* layer, uint32_t color) {
    if (layer)
        Data(layer)->color = color;
}
uint32_t BRACKWEN_CALL GetColor(LayerRecord* layer) {
    return layer ? Data(layer)->color : 0;
}

intptr_t BRACKWEN_CALL Invoke(LayerRecord* layer, const wchar_t* command, intptr_t a, intptr_t) {
    if (!layer || !command)
        return 0;
    DefaultLayerRecord* d = Data(layer);
    // The bitmap can be selected into one context only: a second "GetDC" before "DeleteDC"
    // would lose the first context's own bitmap, so it gets nothing.
    if (d->bitmap && !d->openContext && IsCommand(command, LAYER_COMMAND_GET_DC)) {
        HDC context = CreateCompatibleDC(nullptr);
        if (!context)
            return 0;
        HGDIOBJ kept = SelectObject(context, d->bitmap);
        if (!kept || kept == HGDI_ERROR) {
            DeleteDC(context);
            return 0;
        }
        d->openContext = context;
        d->keptBitmap = kept;
        return reinterpret_cast<intptr_t>(context);
    }
    if (IsCommand(command, LAYER_COMMAND_DELETE_DC)) {
        HDC context = reinterpret_cast<HDC>(a);
        if (!context)
            return 0;
        if (context == d->openContext)
            DeselectBitmap(d);
        DeleteDC(context);
        return 0;
    }
    if (IsCommand(command, LAYER_COMMAND_GET_LINE_BUFFER))
        return reinterpret_cast<intptr_t>(d->rowTable);
    return 0;
}

// Stretch copy, clipped by GDI to the destination bitmap; an unscaled one is a plain blit.
void DrawCopy(HDC destination, HDC source, const BlitRect& to, const BlitRect& from) {
    if (to.width == from.width && to.height == from.height && to.width > 0 && to.height > 0) {
        BitBlt(destination, to.x, to.y, to.width, to.height, source, from.x, from.y, SRCCOPY);
        return;
    }
    SetStretchBltMode(destination, COLORONCOLOR);
    StretchBlt(destination, to.x, to.y, to.width, to.height, source, from.x, from.y, from.width,
               from.height, SRCCOPY);
}

// An unscaled copy between two built-in layers moves the rows itself, which is what BitBlt
// does with two 32-bit DIB sections, without opening two device contexts. Like the GDI path
// it fails while either layer has no pixels or a context open.
bool CopyRows(const DefaultLayerRecord* src, DefaultLayerRecord* dst, BlitRect to, BlitRect from) {
    if (!src->rowTable || !dst->rowTable || src->openContext || dst->openContext)
        return false;
    if (!ClipBlit(to, from, dst->width, dst->height, src->width, src->height))
        return true;
    // What GDI still has queued for either bitmap lands first.
    GdiFlush();
    const size_t bytes = static_cast<size_t>(to.width) * sizeof(uint32_t);
    for (int32_t row = 0; row < to.height; ++row)
        std::memcpy(dst->rowTable[to.y + row] + to.x, src->rowTable[from.y + row] + from.x, bytes);
    return true;
}

// AlphaBlend draws nothing when a rectangle reaches outside either bitmap, so both are cut
// to the part that lies inside both first.
bool DrawAlpha(HDC destination, HDC source, uint8_t alpha, BlitRect to, BlitRect from,
               int32_t destinationWidth, int32_t destinationHeight, int32_t sourceWidth,
               int32_t sourceHeight) {
    if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0)
        return false;
    if (!ClipBlit(to, from, destinationWidth, destinationHeight, sourceWidth, sourceHeight))
        return true;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    return AlphaBlend(destination, to.x, to.y, to.width, to.height, source, from.x, from.y,
                      from.width, from.height, blend) != FALSE;
}

int32_t BRACKWEN_CALL Draw(LayerRecord* layer, LayerRecord* dst, int32_t dx, int32_t dy, int32_t dw,
                           int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    if (!layer || !dst)
        return 0;
    DefaultLayerRecord* src = Data(layer);
    if (src->visible == 0 || src->alpha == 0)
        return 1;
    // One bitmap cannot be selected into two contexts: drawing a layer onto itself would
    // fail and lose the context's own bitmap.
    if (dst == layer)
        return 0;
    if (src->blendMode == BlendCopy && dst->Invoke == Invoke && dw == sw && dh == sh && dw > 0 &&
        dh > 0)
        return CopyRows(src, Data(dst), {dx, dy, dw, dh}, {sx, sy, sw, sh}) ? 1 : 0;

    // A copy or blend that lands wholly off a built-in layer changes nothing, as GDI's own
    // clipping would find: no device contexts for it (the frame's bands are drawn so).
    if ((src->blendMode == BlendCopy || src->blendMode == BlendAlpha) && dst->Invoke == Invoke &&
        dw > 0 && dh > 0 && src->bitmap && Data(dst)->bitmap) {
        const DefaultLayerRecord* target = Data(dst);
        if (int64_t{dx} + dw <= 0 || int64_t{dy} + dh <= 0 || dx >= target->width ||
            dy >= target->height)
            return 1;
    }

    HDC source = reinterpret_cast<HDC>(LayerInvoke(layer, LAYER_COMMAND_GET_DC));
    HDC destination = source ? reinterpret_cast<HDC>(LayerInvoke(dst, LAYER_COMMAND_GET_DC)) : 0;
    if (!source || !destination) {
        if (source)
            LayerInvoke(layer, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(source));
        return 0;
    }

    const BlitRect to = {dx, dy, dw, dh};
    const BlitRect from = {sx, sy, sw, sh};
    int32_t result = 0;
    switch (src->blendMode) {
    case BlendCopy:
        // What GDI clipped away is no failure: a copy that had both contexts succeeded.
        DrawCopy(destination, source, to, from);
        result = 1;
        break;
    case BlendAlpha:
        result = DrawAlpha(destination, source, src->alpha, to, from, LayerGetWidth(dst),
                           LayerGetHeight(dst), src->width, src->height)
                     ? 1
                     : 0;
        break;
    case BlendMask: {
        // The blend works on the rows directly: what GDI still has queued must land first.
        GdiFlush();
        LayerRecord* mask = src->maskLayer;
        const LayerRows sourceRows = LayerGetRows(layer);
        const LayerRows maskRows = LayerGetRows(mask);
        const LayerRows destinationRows = LayerGetRows(dst);
        // Rows that are not 32-bit pixels (a 16-bit texture layer's) are not blended.
        if (sourceRows.otherFormat || maskRows.otherFormat || destinationRows.otherFormat)
            break;
        const RuleMaskSurfaces surfaces = {
            sourceRows.rows,      src->width,          src->height,
            maskRows.rows,        LayerGetWidth(mask), LayerGetHeight(mask),
            destinationRows.rows, LayerGetWidth(dst),  LayerGetHeight(dst)};
        result = mask && RuleMaskBlend(surfaces, src->alpha, dx, dy, dw, dh) ? 1 : 0;
        break;
    }
    default:
        break;
    }
    LayerInvoke(dst, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(destination));
    LayerInvoke(layer, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(source));
    return result;
}

} // namespace

LayerRecord* BRACKWEN_CALL InitDefaultTemplate(LayerRecord* record) {
    if (!record)
        return nullptr;
    LayerRecord& t = *record;
    t.Reserved0 = Reserved0;
    t.Release = ReleaseTemplate;
    t.SetName = SetName;
    t.GetName = GetName;
    t.GetLayerType = GetLayerType;
    t.SetMaskLayer = SetMaskLayer;
    t.GetMaskLayer = GetMaskLayer;
    t.SetPos = SetPos;
    t.GetPosX = GetPosX;
    t.GetPosY = GetPosY;
    t.SetPivot = SetPivot;
    t.GetPivotX = GetPivot;
    t.GetPivotY = GetPivot;
    t.SetRotation = SetRotation;
    t.GetRotation = GetRotation;
    t.Create = Create;
    t.GetWidth = GetWidth;
    t.GetHeight = GetHeight;
    t.SetVisible = SetVisible;
    t.GetVisible = GetVisible;
    t.SetAlpha = SetAlpha;
    t.GetAlpha = GetAlpha;
    t.SetBlendMode = SetBlendMode;
    t.GetBlendMode = GetBlendMode;
    t.SetColor = SetColor;
    t.GetColor = GetColor;
    t.Draw = Draw;
    t.Invoke = Invoke;

    // Everything from byte 120 up to the trailing reserved block.
    DefaultLayerRecord* d = Data(record);
    std::memset(reinterpret_cast<char*>(d) + sizeof(LayerRecord), 0,
                offsetof(DefaultLayerRecord, reserved256) - sizeof(LayerRecord));
    d->referenceCount = 1;
    d->blendMode = BlendAlpha;
    d->visible = 1;
    d->alpha = 255;
    d->color = 0x00FFFFFFu;
    return record;
}

LayerRecord* BRACKWEN_CALL InstantiationDefaultLayer(int32_t x, int32_t y, int32_t width,
                                                     int32_t height) {
    void* memory = ::operator new(sizeof(DefaultLayerRecord), std::nothrow);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(DefaultLayerRecord));
    LayerRecord* record = InitDefaultTemplate(static_cast<LayerRecord*>(memory));
    record->SetPos(record, x, y);
    record->Create(record, width, height);
    record->Release = ReleaseInstance;
    return record;
}

DefaultLayerRecord* AsDefaultLayer(LayerRecord* layer) {
    const wchar_t* type = LayerGetLayerType(layer);
    return type && std::wcscmp(type, LAYER_TYPE_DEFAULT) == 0 ? Data(layer) : nullptr;
}
