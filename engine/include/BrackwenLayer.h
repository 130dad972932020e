/* Layers: the record shared by every layer module, its commands, the layer-module interface
   and the layer exports.

   Threads: the layer registry and the layers have no lock of their own. Use layers from
   Initialize and UpdateFrame (the frame thread holds RootLayerLock there), or from any other
   thread only while holding RootLayerLock (GetRootLayerLock). Drawing onto the root layer
   draws the frame: do it in UpdateFrame only, where the frame's drawing has begun. */
#ifndef BRACKWEN_LAYER_H
#define BRACKWEN_LAYER_H

#include "BrackwenApi.h"
#include <windows.h>

#ifdef __cplusplus
namespace d3d9 {
class ID3d9Manager;
}
typedef d3d9::ID3d9Manager LayerDeviceManager;
#else
/* The engine's Direct3D device manager as a layer module receives it; its device is null
   without a Direct3D frame buffer. */
typedef struct ID3d9Manager LayerDeviceManager;
#endif

BRACKWEN_EXTERN_C_BEGIN

typedef struct LayerRecord LayerRecord;

/* The operations of the table. Every one takes the record first, except GetLayerType, which
   takes no argument at all. On a null record every operation does nothing and returns 0. */
typedef int32_t(BRACKWEN_CALL* LayerReserved0Function)(LayerRecord* layer);
/* 1 when this call brought the count to 0 and freed the layer's contents. */
typedef int32_t(BRACKWEN_CALL* LayerReleaseFunction)(LayerRecord* layer);
typedef void(BRACKWEN_CALL* LayerSetNameFunction)(LayerRecord* layer, const wchar_t* name);
typedef const wchar_t*(BRACKWEN_CALL* LayerGetNameFunction)(LayerRecord* layer);
typedef const wchar_t*(BRACKWEN_CALL* LayerGetLayerTypeFunction)(void);
typedef void(BRACKWEN_CALL* LayerReservedFunction)(void);
typedef void(BRACKWEN_CALL* LayerSetMaskLayerFunction)(LayerRecord* layer, LayerRecord* mask);
typedef LayerRecord*(BRACKWEN_CALL* LayerGetMaskLayerFunction)(LayerRecord* layer);
typedef void(BRACKWEN_CALL* LayerSetPointFunction)(LayerRecord* layer, int32_t x, int32_t y);
typedef int32_t(BRACKWEN_CALL* LayerGetIntFunction)(LayerRecord* layer);
typedef void(BRACKWEN_CALL* LayerSetRotationFunction)(LayerRecord* layer, float degrees);
typedef float(BRACKWEN_CALL* LayerGetRotationFunction)(LayerRecord* layer);
typedef void(BRACKWEN_CALL* LayerCreateFunction)(LayerRecord* layer, int32_t width, int32_t height);
typedef void(BRACKWEN_CALL* LayerSetIntFunction)(LayerRecord* layer, int32_t value);
typedef void(BRACKWEN_CALL* LayerSetAlphaFunction)(LayerRecord* layer, uint8_t alpha);
typedef uint8_t(BRACKWEN_CALL* LayerGetAlphaFunction)(LayerRecord* layer);
typedef void(BRACKWEN_CALL* LayerSetColorFunction)(LayerRecord* layer, uint32_t color);
typedef uint32_t(BRACKWEN_CALL* LayerGetColorFunction)(LayerRecord* layer);
/* Draws the source rectangle (sx, sy, sw, sh) of layer onto (dx, dy, dw, dh) of dst. */
typedef int32_t(BRACKWEN_CALL* LayerDrawFunction)(LayerRecord* layer, LayerRecord* dst, int32_t dx,
                                                  int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                                  int32_t sy, int32_t sw, int32_t sh);
/* A named command (LAYER_COMMAND_...); 0 for a name the layer does not know. */
typedef intptr_t(BRACKWEN_CALL* LayerInvokeFunction)(LayerRecord* layer, const wchar_t* command,
                                                     intptr_t a, intptr_t b);

/* The first 120 bytes of every layer: 30 operation slots. The module that filled the table
   keeps its own data from byte 120 (sizeof(LayerRecord)) on. */
struct LayerRecord {
    LayerReserved0Function Reserved0;
    LayerReleaseFunction Release;
    LayerSetNameFunction SetName;
    LayerGetNameFunction GetName;
    LayerGetLayerTypeFunction GetLayerType;
    LayerReservedFunction Reserved5;
    LayerReservedFunction Reserved6;
    LayerSetMaskLayerFunction SetMaskLayer;
    LayerGetMaskLayerFunction GetMaskLayer;
    LayerSetPointFunction SetPos;
    LayerGetIntFunction GetPosX;
    LayerGetIntFunction GetPosY;
    LayerSetPointFunction SetPivot;
    LayerGetIntFunction GetPivotX;
    LayerGetIntFunction GetPivotY;
    LayerSetRotationFunction SetRotation;
    LayerGetRotationFunction GetRotation;
    LayerCreateFunction Create;
    LayerGetIntFunction GetWidth;
    LayerGetIntFunction GetHeight;
    LayerSetIntFunction SetVisible;
    LayerGetIntFunction GetVisible;
    LayerSetAlphaFunction SetAlpha;
    LayerGetAlphaFunction GetAlpha;
    LayerSetIntFunction SetBlendMode;
    LayerGetIntFunction GetBlendMode;
    LayerSetColorFunction SetColor;
    LayerGetColorFunction GetColor;
    LayerDrawFunction Draw;
    LayerInvokeFunction Invoke;
};

#define LAYER_RECORD_SLOT_COUNT 30
#define LAYER_RECORD_DATA_OFFSET 120

BRACKWEN_STATIC_ASSERT(sizeof(LayerRecord) == LAYER_RECORD_DATA_OFFSET, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, Reserved0) == 0, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, Release) == 4, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetName) == 8, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetName) == 12, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetLayerType) == 16, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, Reserved5) == 20, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, Reserved6) == 24, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetMaskLayer) == 28, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetMaskLayer) == 32, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetPos) == 36, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetPosX) == 40, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetPosY) == 44, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetPivot) == 48, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetPivotX) == 52, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetPivotY) == 56, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetRotation) == 60, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetRotation) == 64, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, Create) == 68, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetWidth) == 72, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetHeight) == 76, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetVisible) == 80, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetVisible) == 84, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetAlpha) == 88, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetAlpha) == 92, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetBlendMode) == 96, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetBlendMode) == 100, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, SetColor) == 104, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, GetColor) == 108, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, Draw) == 112, "layer record layout");
BRACKWEN_STATIC_ASSERT(offsetof(LayerRecord, Invoke) == 116, "layer record layout");

/* Argument of SetBlendMode. */
typedef enum BlendMode {
    BlendCopy = 0, /* opaque stretch copy */
    BlendMask = 1, /* rule blend through the mask layer, the alpha as threshold */
    BlendAlpha = 2 /* per-pixel alpha times the layer alpha; the initial mode */
} BlendMode;

/* Argument a of "SetSurfaceType"; texture layers answer it, the default layer ignores it. */
typedef enum SurfaceType {
    SurfaceRenderTarget = 1,
    SurfaceTexture = 3,
    SurfaceBackBufferCopy = 4,
    SurfaceDisplayFormat = 5
} SurfaceType;

BRACKWEN_STATIC_ASSERT(sizeof(BlendMode) == 4, "modes are 32-bit");
BRACKWEN_STATIC_ASSERT(sizeof(SurfaceType) == 4, "modes are 32-bit");

/* Layer commands: layer->Invoke(layer, command, a, b). The name is compared case-sensitively
   over at most LAYER_COMMAND_MAX_LENGTH characters; a name the layer does not know gives 0 (a
   text layer hands it to the layer it is built on). a, b and the result are pointer-sized:
   integers go as they are, pointers cast to intptr_t. Nothing checks what a and b point to:
   an integer passed where a command expects a pointer, or a pointer to a smaller type, can
   bring the game down. Each entry gives a, b, the result and who answers: B the built-in
   layer, T texture layers ("Pellumar"), X text layers ("Glyphant"), which also answer every
   command of the layer they are built on (T under Direct3D buffering). */
#define LAYER_COMMAND_MAX_LENGTH 260

/* "GetDC": a 0, b 0. An HDC whose selected bitmap holds the layer's pixels, for GDI, GDI+ or
   AlphaBlend; 0 when the layer has none. Give it back with "DeleteDC". B gives one context at
   a time (0 while one is out). B, T. */
#define LAYER_COMMAND_GET_DC L"GetDC"
/* "DeleteDC": a the HDC from "GetDC", b 0. What was drawn into it becomes the layer's pixels
   (T uploads them to the device). 0 from B, 1 from T. */
#define LAYER_COMMAND_DELETE_DC L"DeleteDC"
/* "GetLineBuffer": the row table, a pointer to one row pointer per row, the top row first.
   B: a and b unused; GetHeight() rows of GetWidth() pixels 0xAARRGGBB (uint32_t**), 0 without
   pixels. T: a int32_t* or 0 receives the row pitch in bytes and b int32_t* or 0 the D3DFORMAT
   of the last "Lock"; rows only between "Lock" and "Unlock" (one per locked row, in that
   format: 32-bit pixels only for A8R8G8B8 and X8R8G8B8), 0 otherwise. */
#define LAYER_COMMAND_GET_LINE_BUFFER L"GetLineBuffer"
/* "Lock": a int32_t* or 0 receives the row pitch in bytes, b int32_t* or 0 the D3DFORMAT. The
   pixels of the whole texture (its allocated size, see "GetLockSize", which may be larger than
   GetWidth() x GetHeight()), non-zero; 0 when they cannot be locked. "GetLineBuffer" then
   gives the rows; end every lock that gave non-zero with "Unlock". Locks do not nest: a second
   "Lock" gives the open lock again (with a message), and one "Unlock" ends it. T; B gives 0
   (its rows are always reachable). */
#define LAYER_COMMAND_LOCK L"Lock"
/* "Unlock": a 0, b 0. Ends the lock and brings to the device what fills and copies changed
   inside it and what a "LockRect" covered (a render target's other writes wait for its next
   upload): 1, 0 without a texture. T. */
#define LAYER_COMMAND_UNLOCK L"Unlock"
/* "GetLockSize": a int32_t* width, b int32_t* height, both required. Writes the size of the
   last lock (0 x 0 after "Unlock"): 1, 0 when a or b is 0. T. */
#define LAYER_COMMAND_GET_LOCK_SIZE L"GetLockSize"
/* "LockRect": a const RECT* in the texture's allocated pixels (0: all of them), b int32_t* or 0
   receives the row pitch. "Lock" of that rectangle only, refused (0) unless it lies wholly
   inside. The result points at its top-left pixel; "GetLockSize" gives its size,
   "GetLineBuffer" its rows, pitch and format; "Unlock" uploads what it covers. T. */
#define LAYER_COMMAND_LOCK_RECT L"LockRect"
/* "SetImage": a const wchar_t* path with b 0, or a pointer to encoded image bytes with b their
   count. Replaces the picture: the layer takes the image's size and its pivot moves to the
   middle. 1 when loaded, 0 otherwise (the layer keeps its picture). LoadImageLayer serves
   every layer. T; B gives 0. */
#define LAYER_COMMAND_SET_IMAGE L"SetImage"
/* "FillRect": a const RECT* or 0, b the colour 0xAARRGGBB. T fills its whole texture whatever
   a says, also inside a "Lock" the caller holds: 1; 0 without a texture, or when it cannot be
   locked whole (a "LockRect" is open). B gives 0. FillRectLayer serves every layer. */
#define LAYER_COMMAND_FILL_RECT L"FillRect"
/* "FillAlphaRect": a as "FillRect", b 0xAARRGGBB of which only the alpha is used: every
   pixel of the texture takes that alpha and keeps its colour. Results as "FillRect". T. */
#define LAYER_COMMAND_FILL_ALPHA_RECT L"FillAlphaRect"
/* "SetSurfaceType": a a SurfaceType, b 0. Replaces the picture by a new texture of that kind
   (a back-buffer copy for SurfaceBackBufferCopy, an empty texture otherwise; a render target
   is at least 2048 x 2048). The new surface type (1 or 3), 0 without a texture. T. */
#define LAYER_COMMAND_SET_SURFACE_TYPE L"SetSurfaceType"
/* "GetSurfaceType": a 0, b 0. 1 for a render target, 3 for a texture, 0 without one. T. */
#define LAYER_COMMAND_GET_SURFACE_TYPE L"GetSurfaceType"
/* "SetRenderTarget": a 0, b 0. Makes a render-target layer the device's render target: 1,
   else 0. T. */
#define LAYER_COMMAND_SET_RENDER_TARGET L"SetRenderTarget"
/* "Reset" and "Restore": a 0, b 0. Sent by the engine to every live layer before and after a
   Direct3D device reset; a script has no need to. 1, 0 without a texture. T. */
#define LAYER_COMMAND_RESET L"Reset"
#define LAYER_COMMAND_RESTORE L"Restore"

/* Text layers (X). Text is drawn once, when it is set or added, into the layer's picture at
   the text cursor, with the layer's font and text colour; a line break returns to the x where
   that command's text began. On a texture layer the glyphs' pixels carry straight alpha and a
   clear leaves the text colour with alpha 0; on the built-in layer (GDI buffering), which draws
   with AlphaBlend, they are premultiplied by their alpha and a clear leaves 0x00000000. */
/* "SetText": a const wchar_t* text (0 counts as ""), b 0. Clears the picture, moves the cursor
   to (0, 0), draws the whole text and keeps its first 259 characters: 0 when it was kept
   whole, 80 when it was cut. */
#define LAYER_COMMAND_SET_TEXT L"SetText"
/* "GetText": a 0, b 0. The kept text (const wchar_t*, owned by the layer and valid until the
   next "SetText", "AddText" or "TextClear"), 0 when there is none. */
#define LAYER_COMMAND_GET_TEXT L"GetText"
/* "AddText": a const wchar_t* text, b 0. Draws it at the cursor without clearing and appends it
   to the kept text: 1 when drawn, 0 when not (an empty text among them). */
#define LAYER_COMMAND_ADD_TEXT L"AddText"
/* "SetTextPos": a x, b y, the values themselves (not pointers), in the layer's pixels. Moves
   the cursor: 1. */
#define LAYER_COMMAND_SET_TEXT_POS L"SetTextPos"
/* "GetTextPos": a int32_t* x, b int32_t* y, both required. Writes the cursor: 1, 0 when a or b
   is 0. */
#define LAYER_COMMAND_GET_TEXT_POS L"GetTextPos"
/* "SetTextColor": a the colour 0xAARRGGBB, b 0: 1. "GetTextColor": a 0, b 0: the colour (read
   it as uint32_t; initially 0xFFFFFFFF). It applies to text drawn afterwards. */
#define LAYER_COMMAND_SET_TEXT_COLOR L"SetTextColor"
#define LAYER_COMMAND_GET_TEXT_COLOR L"GetTextColor"
/* "SetShadowColor": a 0xAARRGGBB, b 0: 1. "GetShadowColor": a 0, b 0: the colour (initially
   0xFF000000). Only stored: no shadow is drawn. */
#define LAYER_COMMAND_SET_SHADOW_COLOR L"SetShadowColor"
#define LAYER_COMMAND_GET_SHADOW_COLOR L"GetShadowColor"
/* "SetFont": a const LOGFONTW*, b 0. The layer keeps a copy; its face, height and italic flag
   make the font for text drawn afterwards (the weight is kept but the text is never bold).
   1 when the font was made, else 0. "GetFont": a 0, b 0: the kept LOGFONTW* (owned by the
   layer; initially height -32, weight 400, character set 0x80, face "ＭＳ ゴシック"). */
#define LAYER_COMMAND_SET_FONT L"SetFont"
#define LAYER_COMMAND_GET_FONT L"GetFont"
/* "SetMargin": a x, b y, the values themselves: 1. "GetMarginX", "GetMarginY": a 0, b 0: the
   value. Only stored: the drawing leaves no margin. */
#define LAYER_COMMAND_SET_MARGIN L"SetMargin"
#define LAYER_COMMAND_GET_MARGIN_X L"GetMarginX"
#define LAYER_COMMAND_GET_MARGIN_Y L"GetMarginY"
/* "TextClear": a 0, b 0. Drops the kept text, moves the cursor to (0, 0) and clears the
   picture: 1 when it was cleared, else 0. */
#define LAYER_COMMAND_TEXT_CLEAR L"TextClear"

/* Layer type identifiers (GetLayerType). */
#define LAYER_TYPE_DEFAULT L"Brackwen.Oressilvan.DefaultLayer.1"
#define LAYER_TYPE_TEXTURE L"Corvint.Oressilvan.Pellumar"
#define LAYER_TYPE_TEXT L"Corvint.Oressilvan.GlyphantLayer"

/* A layer keeps a name of at most this many characters (plus a terminator). */
#define LAYER_NAME_MAX_LENGTH 259

/* The byte size of a default-layer record: GetTemplateLayerSize while the built-in layer is
   the template. */
#define DEFAULT_LAYER_RECORD_SIZE 296

/* The layer-module interface: what a layer plug-in exports under these names. Every export is
   optional; one without InstantiationLayer loads but makes no layers. */
/* "Initialize": once after loading; manager is never null and stays valid while the module is
   loaded (without a Direct3D frame buffer it has no device); reserved 0. */
typedef int32_t(BRACKWEN_CALL* LayerModuleInitializeFunction)(LayerDeviceManager* manager,
                                                              int32_t reserved);
/* "Terminate": once, just before the engine frees the module as it unloads. */
typedef void(BRACKWEN_CALL* LayerModuleTerminateFunction)(void);
/* "InstantiationLayer": a new record (count 1, at x, y, with a w x h pixel store) whose
   Release frees the record itself, or null. */
typedef LayerRecord*(BRACKWEN_CALL* LayerModuleInstantiationLayerFunction)(int32_t x, int32_t y,
                                                                           int32_t width,
                                                                           int32_t height);
/* "GetTemplateSize": the byte size of the module's records. */
typedef int32_t(BRACKWEN_CALL* LayerModuleGetTemplateSizeFunction)(void);
/* "InitTemplate": fills buffer (GetTemplateSize bytes) as a template record, count 1, whose
   Release frees the contents only; slots 5 and 6 are left as they are. Returns buffer. */
typedef LayerRecord*(BRACKWEN_CALL* LayerModuleInitTemplateFunction)(LayerRecord* buffer);

/* The layer exports. */

/* name: null for the current layer module (SetLayerModule; texture layers under Direct3D
   buffering), "" for the built-in layer, else a module's file name without ".dll" in the
   plug-in folder, loaded at its first use. Null when no layer was made: the module cannot be
   loaded or has no InstantiationLayer, or it made none. The layer is the caller's until
   DestroyLayer. */
LayerRecord* BRACKWEN_CALL CreateLayer(const wchar_t* name, int32_t x, int32_t y, int32_t width,
                                       int32_t height);
/* Takes a layer made by CreateLayer out of the registry and releases it; anything else (null,
   a layer destroyed before, the root layer) is left alone. */
void BRACKWEN_CALL DestroyLayer(LayerRecord* layer);

/* Size and template record of the current layer module when it is loaded, else of the
   built-in layer (DEFAULT_LAYER_RECORD_SIZE). The buffer stays the caller's. For layer
   modules that build their layers on the current one, inside their InstantiationLayer. */
int32_t BRACKWEN_CALL GetTemplateLayerSize(void);
void BRACKWEN_CALL GetTemplateLayer(LayerRecord* buffer);

/* Drawing src onto dst: nothing happens when dst or src is null or src is invisible.
   DrawLayer draws the whole of src at its own position (GetPosX, GetPosY), the XY forms at x, y
   (src's position is not changed), the XYWH forms the part (sx, sy, sw, sh) of src onto
   (dx, dy, dw, dh) of dst, scaled. The alpha, angle and pivot an export takes are set on src
   first (SetAlpha, SetRotation, SetPivot) and stay there: a later draw of src without them
   still uses them, so a draw that wants none passes or sets them again. alpha keeps its low
   byte. Positions and sizes are in dst's pixels (frame coordinates for the root layer). Angles
   are degrees, clockwise on the screen, around the pivot, which is relative to the drawn
   top-left corner (a picture loaded by "SetImage" gets its middle). Only a texture layer drawn
   onto the root layer is rotated: draws onto other layers are not, and the built-in layer
   (GDI buffering) keeps no angle or pivot at all. */
void BRACKWEN_CALL DrawLayer(LayerRecord* dst, LayerRecord* src);
void BRACKWEN_CALL DrawLayerAlpha(LayerRecord* dst, LayerRecord* src, uint32_t alpha);
void BRACKWEN_CALL DrawLayerXY(LayerRecord* dst, LayerRecord* src, int32_t x, int32_t y);
void BRACKWEN_CALL DrawLayerXYAlpha(LayerRecord* dst, LayerRecord* src, int32_t x, int32_t y,
                                    uint32_t alpha);
void BRACKWEN_CALL DrawLayerXYWH(LayerRecord* dst, LayerRecord* src, int32_t dx, int32_t dy,
                                 int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                 int32_t sh);
void BRACKWEN_CALL DrawLayerXYWHAlpha(LayerRecord* dst, LayerRecord* src, int32_t dx, int32_t dy,
                                      int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                      int32_t sh, uint32_t alpha);
void BRACKWEN_CALL DrawLayerXYWHRotation(LayerRecord* dst, LayerRecord* src, int32_t dx, int32_t dy,
                                         int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                         int32_t sh, float angle);
void BRACKWEN_CALL DrawLayerXYWHAlphaRotation(LayerRecord* dst, LayerRecord* src, int32_t dx,
                                              int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                              int32_t sy, int32_t sw, int32_t sh, uint32_t alpha,
                                              float angle);
void BRACKWEN_CALL DrawLayerXYWHRotationPivot(LayerRecord* dst, LayerRecord* src, int32_t dx,
                                              int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                              int32_t sy, int32_t sw, int32_t sh, float angle,
                                              int32_t px, int32_t py);
void BRACKWEN_CALL DrawLayerXYWHAlphaRotationPivot(LayerRecord* dst, LayerRecord* src, int32_t dx,
                                                   int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                                                   int32_t sy, int32_t sw, int32_t sh,
                                                   uint32_t alpha, float angle, int32_t px,
                                                   int32_t py);

/* Fills rect (null: the whole layer) with colour 0xAARRGGBB: through the layer's own
   "FillRect" (result 1), else with GDI+ through its device context (result 0, also when the
   layer is null or has no device context and nothing was filled). The root layer of Direct3D
   buffering is the frame itself: rect, in frame coordinates, is filled where drawing onto the
   root would put it, the colour replacing what is there (its alpha is not blended); 1, or 0
   while the device is lost or waits for its reset. */
int32_t BRACKWEN_CALL FillRectLayer(LayerRecord* layer, const RECT* rect, uint32_t color);

BRACKWEN_EXTERN_C_END

#endif
