// The layer exports: creation and templates through the registry, drawing through the
// source layer's own Draw, and filling.
#include "BrackwenLayer.h"

#include "display/DisplayState.h"
#include "framebuffer/FrameBuffer.h"
#include "layer/LayerCalls.h"
#include "state/GdiplusRuntime.h"
#include "state/EngineState.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

// The common part of the drawing exports: the setters have run, src is visible.
void DrawSource(LayerRecord* dst, LayerRecord* src, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    // The order turns round here: the exports take dst first, LayerDraw takes src first. The call
    // carries rectangles only, so alpha, rotation and pivot must already be set on src.
    LayerDraw(src, dst, dx, dy, dw, dh, sx, sy, sw, sh);
}

// Tests both pointers before it asks for visibility, so LayerGetVisible is not reached with a null
// layer. The exports call this ahead of their setters, so a hidden source keeps its alpha,
// rotation and pivot unchanged.
bool CanDraw(LayerRecord* dst, LayerRecord* src) {
    return dst && src && LayerGetVisible(src) != 0;
}

// Uses the size of src for both rectangles, so nothing is scaled: a 100 x 50 source at (10, 20) is
// drawn from (0, 0, 100, 50) to (10, 20, 100, 50).
void DrawWhole(LayerRecord* dst, LayerRecord* src, int32_t x, int32_t y) {
    const int32_t w = LayerGetWidth(src);
    const int32_t h = LayerGetHeight(src);
    DrawSource(dst, src, x, y, w, h, 0, 0, w, h);
}

// Drops the upper bits instead of clamping: 255 stays 255, but 256 becomes 0 and 0x1FF becomes
// 255.
uint8_t LowByte(uint32_t alpha) {
    return static_cast<uint8_t>(alpha & 0xFFu);
}

// The top byte of color is its alpha, and GDI+ by default blends over what is there: 0xFFFF0000
// covers with red, 0x80FF0000 mixes in about half.
bool FillWithGdiPlus(HDC context, const RECT& area, uint32_t color) {
    using namespace Gdiplus;
    // Declared ahead of the GDI+ calls and alive until the function returns, so the brush and the
    // graphics object are both deleted within its lifetime.
    GdiplusUse gdiplus;
    // The flat GDI+ API hands out raw pointers without destructors, so each object created here
    // needs its own delete call.
    GpGraphics* graphics = nullptr;
    if (DllExports::GdipCreateFromHDC(context, &graphics) != Ok || !graphics)
        return false;
    GpSolidFill* brush = nullptr;
    if (DllExports::GdipCreateSolidFill(static_cast<ARGB>(color), &brush) == Ok && brush) {
        // GDI+ wants a width and a height where RECT holds exclusive edges: {10, 20, 110, 70}
        // fills 100 x 50 pixels from (10, 20).
        DllExports::GdipFillRectangleI(graphics, brush, area.left, area.top, area.right - area.left,
                                       area.bottom - area.top);
        DllExports::GdipDeleteBrush(brush);
    }
    // Deleting the graphics object flushes it; the context is given back after that.
    DllExports::GdipDeleteGraphics(graphics);
    return true;
}

} // namespace

extern "C" {

// Exceptions must not cross the C interface, so the exports that go through the layer manager
// catch everything. Here a failure reads as size 0.
int32_t BRACKWEN_CALL GetTemplateLayerSize(void) {
    try {
        return TheEngineState.layerManager.GetTemplateSize();
    } catch (...) {
        return 0;
    }
}

void BRACKWEN_CALL GetTemplateLayer(LayerRecord* buffer) {
    try {
        TheEngineState.layerManager.GetTemplate(buffer);
    } catch (...) {
    }
}

LayerRecord* BRACKWEN_CALL CreateLayer(const wchar_t* name, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
    try {
        return TheEngineState.layerManager.CreateLayer(name, x, y, width, height);
    } catch (...) {
        return nullptr;
    }
}

void BRACKWEN_CALL DestroyLayer(LayerRecord* layer) {
    try {
        TheEngineState.layerManager.DestroyLayer(layer);
    } catch (...) {
    }
}

void BRACKWEN_CALL DrawLayer(LayerRecord* dst, LayerRecord* src) {
    if (!CanDraw(dst, src))
        return;
    const int32_t x = LayerGetPosX(src);
    const int32_t y = LayerGetPosY(src);
    DrawWhole(dst, src, x, y);
}

void BRACKWEN_CALL DrawLayerAlpha(LayerRecord* dst, LayerRecord* src, uint32_t alpha) {
    if (!CanDraw(dst, src))
        return;
    // The alpha is stored on src and not put back after the draw.
    LayerSetAlpha(src, LowByte(alpha));
    // DrawLayer checks both layers again and takes the position from src.
    DrawLayer(dst, src);
}

void BRACKWEN_CALL DrawLayerXY(LayerRecord* dst, LayerRecord* src, int32_t x, int32_t y) {
    if (!CanDraw(dst, src))
        return;
    DrawWhole(dst, src, x, y);
}

void BRACKWEN_CALL DrawLayerXYAlpha(LayerRecord* dst, LayerRecord* src, int32_t x, int32_t y,
                                    uint32_t alpha) {
    if (!CanDraw(dst, src))
        return;
    LayerSetAlpha(src, LowByte(alpha));
    DrawWhole(dst, src, x, y);
}

// Both rectangles go on to the source's Draw as given; nothing is clipped or checked here.
// Differing sizes ask for a stretch.
void BRACKWEN_CALL DrawLayerXYWH(LayerRecord* dst, LayerRecord* src, int32_t dx, int32_t dy,
                                 int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                 int32_t sh) {
    if (!CanDraw(dst, src))
        return;
    DrawSource(dst, src, dx, dy, dw, dh, sx, sy, sw, sh);
}

void BRACKWEN_CALL DrawLayerXYWHAlpha(LayerRecord* dst, LayerRecord* src, int32_t dx, int32_t dy,
                                      int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                      int32_t sh, uint32_t alpha) {
    if (!CanDraw(dst, src))
        return;
    LayerSetAlpha(src, LowByte(alpha));
    DrawSource(dst, src, dx, dy, dw, dh, sx, sy, sw, sh);
}

// Sets the angle only, so the draw runs with whatever alpha and pivot src already holds.
void BRACKWEN_CALL DrawLayerXYWHRotation(LayerRecord* dst, LayerRecord* src, int32_t dx, int32_t dy,
                                         int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                         int32_t sh, float angle) {
    if (!CanDraw(dst, src))
        return;
    LayerSetRotation(src, angle);
    DrawSource(dst, src, dx, dy, dw, dh, sx, sy, sw, sh);
}

void BRACKWEN_CALL DrawLayerXYWHAlphaRotation(LayerRecord* dst, LayerRecord* src, int32_t dx,
                                              int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                              int32_t sy, int32_t sw, int32_t sh, uint32_t alpha,
                                              float angle) {
    if (!CanDraw(dst, src))
        return;
    LayerSetAlpha(src, LowByte(alpha));
    LayerSetRotation(src, angle);
    DrawSource(dst, src, dx, dy, dw, dh, sx, sy, sw, sh);
}

void BRACKWEN_CALL DrawLayerXYWHRotationPivot(LayerRecord* dst, LayerRecord* src, int32_t dx,
                                              int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                              int32_t sy, int32_t sw, int32_t sh, float angle,
                                              int32_t px, int32_t py) {
    if (!CanDraw(dst, src))
        return;
    LayerSetRotation(src, angle);
    LayerSetPivot(src, px, py);
    DrawSource(dst, src, dx, dy, dw, dh, sx, sy, sw, sh);
}

void BRACKWEN_CALL DrawLayerXYWHAlphaRotationPivot(LayerRecord* dst, LayerRecord* src, int32_t dx,
                                                   int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                                   int32_t sy, int32_t sw, int32_t sh,
                                                   uint32_t alpha, float angle, int32_t px,
                                                   int32_t py) {
    if (!CanDraw(dst, src))
        return;
    LayerSetAlpha(src, LowByte(alpha));
    LayerSetRotation(src, angle);
    LayerSetPivot(src, px, py);
    DrawSource(dst, src, dx, dy, dw, dh, sx, sy, sw, sh);
}

// Tries three ways in turn: the frame buffer for its own root layer, the layer's own fill command,
// then GDI+ on the layer's device context. The result is 1 only when one of the first two reports
// a fill; the GDI+ way ends in 0.
int32_t BRACKWEN_CALL FillRectLayer(LayerRecord* layer, const RECT* rect, uint32_t color) {
    if (!layer)
        return 0;
    {
        // The frame buffer stays while it is read; it may fill its root where it is shown.
        std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
        FrameBuffer* frameBuffer = TheDisplayState.frameBuffer;
        bool filled = false;
        // FillRoot returning true settles the call, with filled as the result. When it returns
        // false, the root layer is filled like any other layer below, after the lock is released.
        if (frameBuffer && layer == frameBuffer->GetRootLayer() &&
            frameBuffer->FillRoot(rect, color, filled))
            return filled ? 1 : 0;
    }
    // A null rect travels as 0 in this command; it is replaced by the whole layer only on the GDI+
    // way below.
    if (LayerInvoke(layer, LAYER_COMMAND_FILL_RECT, reinterpret_cast<intptr_t>(rect),
                    static_cast<intptr_t>(color)) != 0)
        return 1;
    HDC context = reinterpret_cast<HDC>(LayerInvoke(layer, LAYER_COMMAND_GET_DC));
    if (!context)
        return 0;
    const RECT area = rect ? *rect : RECT{0, 0, LayerGetWidth(layer), LayerGetHeight(layer)};
    FillWithGdiPlus(context, area, color);
    // Runs whether or not the fill succeeded, so each context obtained above is given back once.
    LayerInvoke(layer, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(context));
    return 0;
}

} // extern "C"
