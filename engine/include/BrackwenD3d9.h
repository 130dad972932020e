/* The engine's Direct3D 9 device manager as layer modules see it. The device-information
   record and the format classes are plain C; the manager interface itself is a C++ class of
   seven virtual operations, so only C++ modules include that half. */
#ifndef BRACKWEN_D3D9_H
#define BRACKWEN_D3D9_H

#include "BrackwenApi.h"
#include "BrackwenLayer.h"
#include <windows.h>

BRACKWEN_EXTERN_C_BEGIN

/* The first argument of SelectFormat: a purpose, each with its own preference list. */
typedef enum FormatClass {
    FormatClassHint = 0,             /* the hint itself, R8G8B8 as A8R8G8B8 */
    FormatClassDepth16 = 1,          /* D16_LOCKABLE, D16, D15S1 */
    FormatClassDepth32 = 2,          /* D32, D24S8, D24X8, D24X4S4, D24FS8 */
    FormatClassDepthStencil = 3,     /* D24S8, D24X4S4, D24FS8, D15S1 */
    FormatClassDxt1 = 4,             /* DXT1 */
    FormatClassDxt3 = 5,             /* DXT3, DXT1 */
    FormatClassDxt5 = 6,             /* DXT5, DXT3, DXT1 */
    FormatClassBackBuffer = 7,       /* the display format */
    FormatClassTarget16 = 8,         /* render targets A4R4G4B4, A1R5G5B5, X1R5G5B5 */
    FormatClassTarget32 = 9,         /* render targets A8R8G8B8, X8R8G8B8 */
    FormatClassTargetFloat = 10,     /* render targets A32B32G32R32F, A16B16G16R16F */
    FormatClassAlpha = 11,           /* textures A8, A8R3G3B2, A8R8G8B8, A4R4G4B4 */
    FormatClassTexture32 = 12,       /* textures A8R8G8B8 */
    FormatClassTexture16 = 13,       /* textures A4R4G4B4, A1R5G5B5, A8R3G3B2 */
    FormatClassQuality = 14,         /* classes 12, 13, 6, 5: the first that gives a format */
    FormatClassCompressed = 15       /* classes 6, 5, 12, 13 */
} FormatClass;

BRACKWEN_STATIC_ASSERT(sizeof(FormatClass) == 4, "classes are 32-bit");

/* The device's capabilities, copied whole by CopyDeviceInfo. A flag byte is 1 when the
   capability is there. */
typedef struct DeviceInfo {
    uint8_t valid; /* 1 once the capabilities were read */
    uint8_t pureDevice;
    uint8_t hardwareTransformAndLighting;
    uint8_t hardwareRasterization;
    uint32_t deviceType;
    uint8_t anisotropicMinify;
    uint8_t anisotropicMagnify;
    uint8_t dither;
    uint8_t depthBias;
    uint8_t wBuffer;
    uint8_t autoGenerateMipmap;
    /* ALWAYS, EQUAL, GREATER, GREATEREQUAL, LESS, LESSEQUAL, NEVER, NOTEQUAL */
    uint8_t depthCompare[8];
    /* BLENDFACTOR, BOTHINVSRCALPHA, BOTHSRCALPHA, DESTALPHA, DESTCOLOR, INVDESTALPHA,
       INVDESTCOLOR, INVSRCALPHA, INVSRCCOLOR, ONE, SRCALPHA, SRCALPHASAT, SRCCOLOR, ZERO */
    uint8_t sourceBlend[14];
    uint8_t destinationBlend[14];
    uint8_t cubeMap;
    uint8_t mipmap;
    uint8_t perspective;
    uint8_t nonPowerOfTwo; /* 1 when D3DPTEXTURECAPS_POW2 is clear */
    uint8_t nonSquare;     /* 1 when D3DPTEXTURECAPS_SQUAREONLY is clear */
    /* BORDER, CLAMP, INDEPENDENTUV, MIRROR, MIRRORONCE, WRAP */
    uint8_t textureAddress[6];
    uint8_t reserved61[3];
    uint32_t maxAnisotropy;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t maxTextureRepeat;
    uint32_t maxTextureAspectRatio;
    /* KEEP, ZERO, REPLACE, INCRSAT, DECRSAT, INVERT, INCR, DECR, TWOSIDED */
    uint8_t stencil[9];
    uint8_t reserved93[3];
    float maxVertexW;
    float guardBandLeft;
    float guardBandTop;
    float guardBandRight;
    float guardBandBottom;
    float maxPointSize;
    uint32_t maxPrimitiveCount;
    uint32_t maxVertexIndex;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    uint32_t maxActiveLights;
    uint32_t maxVertexBlendMatrices;
    uint32_t maxVertexBlendMatrixIndex;
    uint32_t vertexShaderVersion;
    uint32_t pixelShaderVersion;
    uint32_t maxVertexShaderConst;
    uint32_t dynamicFlowControlDepth;
    uint32_t staticFlowControlDepth;
} DeviceInfo;

BRACKWEN_STATIC_ASSERT(sizeof(DeviceInfo) == 168, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, valid) == 0, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, pureDevice) == 1, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, hardwareTransformAndLighting) == 2,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, hardwareRasterization) == 3,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, deviceType) == 4, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, anisotropicMinify) == 8, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, anisotropicMagnify) == 9,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, dither) == 10, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, depthBias) == 11, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, wBuffer) == 12, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, autoGenerateMipmap) == 13,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, depthCompare) == 14, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, sourceBlend) == 22, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, destinationBlend) == 36, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, cubeMap) == 50, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, mipmap) == 51, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, perspective) == 52, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, nonPowerOfTwo) == 53, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, nonSquare) == 54, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, textureAddress) == 55, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxAnisotropy) == 64, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxTextureWidth) == 68, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxTextureHeight) == 72, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxTextureRepeat) == 76, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxTextureAspectRatio) == 80,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, stencil) == 84, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxVertexW) == 96, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, guardBandLeft) == 100, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, guardBandBottom) == 112, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxPointSize) == 116, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxPrimitiveCount) == 120,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxVertexIndex) == 124, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxTextureBlendStages) == 128,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxSimultaneousTextures) == 132,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxActiveLights) == 136, "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxVertexBlendMatrices) == 140,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxVertexBlendMatrixIndex) == 144,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, vertexShaderVersion) == 148,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, pixelShaderVersion) == 152,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, maxVertexShaderConst) == 156,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, dynamicFlowControlDepth) == 160,
                       "device information layout");
BRACKWEN_STATIC_ASSERT(offsetof(DeviceInfo, staticFlowControlDepth) == 164,
                       "device information layout");

BRACKWEN_EXTERN_C_END

#ifdef __cplusplus
#include <d3d9.h>
#include <d3dx9math.h>

namespace d3d9 {

/* What a layer module's Initialize receives. The slot order and the argument types are the
   contract with modules built separately: no virtual destructor, nothing may be added before
   the last slot. The pointer stays valid while the module is loaded; without a Direct3D frame
   buffer the device and the root layer are null, and a module then treats GetDevice() == null
   as "no device": its operations make and draw nothing and return 0.

   Threads: a layer module calls these from its layer operations, which run where the layers'
   rule puts them (BrackwenLayer.h): on the frame thread inside UpdateFrame, or on another
   thread holding RootLayerLock. The device is created multithreaded, but it is reset and
   released under RootLayerLock, so hold that lock around every use of it and keep no device
   pointer across frames: ask GetDevice again. */
class ID3d9Manager {
public:
    /* A format of the class's list that the adapter accepts, 0 when none fits. */
    virtual D3DFORMAT SelectFormat(FormatClass formatClass, D3DFORMAT hint) = 0;
    /* The format's name without its prefix; "UNKNOWN" for 0, "" for one without a name. */
    virtual const wchar_t* GetFormatName(D3DFORMAT format) = 0;
    /* The message of a Direct3D or D3DX result. */
    virtual const wchar_t* GetErrorText(HRESULT code) = 0;
    /* Copies all 168 bytes; the record's valid byte. Without a Direct3D frame buffer the
       record is zero and the result false; a null pointer gets nothing and false. */
    virtual bool CopyDeviceInfo(DeviceInfo* info) = 0;
    /* No reference is added; null while there is no device. */
    virtual IDirect3DDevice9* GetDevice() = 0;
    /* The frame transform: logical frame coordinates to the window's back buffer; the identity
       without a Direct3D frame buffer. A null pointer gets nothing. */
    virtual void GetScreenMatrix(D3DXMATRIX* matrix) = 0;
    /* The frame buffer's root layer; null while there is none. */
    virtual LayerRecord* GetRootLayer() = 0;

protected:
    ~ID3d9Manager() = default;
};

} // namespace d3d9
#endif

#endif
