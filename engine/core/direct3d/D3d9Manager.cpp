/*
 * Asks Direct3D 9 what the default adapter can do, keeps the answers and writes them to the log.
 * EnumerateFormats fills the mode list and three format lists, and SelectFormat later picks from
 * those lists, so its table-based classes find nothing until they are filled. GetDeviceInfo reads
 * the capabilities, flattens them through MakeDeviceInfo and logs them, after which CopyDeviceInfo
 * can hand out a valid record. The queries rely on direct3D, deviceType and displayMode, which
 * must be set beforehand.
 */
#include "direct3d/D3d9Manager.h"

#include "BrackwenError.h"
#include "direct3d/D3d9Texts.h"

#include <cstring>

namespace d3d9 {

namespace {

// First argument of the report lines, where the failure message in GetDeviceInfo passes the
// method's name.
constexpr const wchar_t* Log = L"";

// Yields exactly 0 or 1 whatever the bit's position; MakeDeviceInfo relies on that when it inverts
// a flag by subtracting it from 1.
uint8_t Flag(DWORD bits, DWORD bit) {
    return (bits & bit) != 0 ? 1 : 0;
}

// out[i] answers for order[i]. Both arrays share N, so a table of the wrong length does not
// compile.
template <size_t N> void Flags(uint8_t (&out)[N], DWORD bits, const DWORD (&order)[N]) {
    for (size_t i = 0; i < N; ++i)
        out[i] = Flag(bits, order[i]);
}

// These tables fix what each index of the DeviceInfo arrays means, and the word tables below
// follow the same order. Index 2 is GREATER in both DepthOrder and DepthWords. A reordering has to
// be made in both, and it also changes the record that CopyDeviceInfo gives to callers.
const DWORD DepthOrder[8] = {D3DPCMPCAPS_ALWAYS,       D3DPCMPCAPS_EQUAL,   D3DPCMPCAPS_GREATER,
                             D3DPCMPCAPS_GREATEREQUAL, D3DPCMPCAPS_LESS,    D3DPCMPCAPS_LESSEQUAL,
                             D3DPCMPCAPS_NEVER,        D3DPCMPCAPS_NOTEQUAL};
// Serves source and destination blending alike, since both capability fields use the same bits.
const DWORD BlendOrder[14] = {D3DPBLENDCAPS_BLENDFACTOR,  D3DPBLENDCAPS_BOTHINVSRCALPHA,
                              D3DPBLENDCAPS_BOTHSRCALPHA, D3DPBLENDCAPS_DESTALPHA,
                              D3DPBLENDCAPS_DESTCOLOR,    D3DPBLENDCAPS_INVDESTALPHA,
                              D3DPBLENDCAPS_INVDESTCOLOR, D3DPBLENDCAPS_INVSRCALPHA,
                              D3DPBLENDCAPS_INVSRCCOLOR,  D3DPBLENDCAPS_ONE,
                              D3DPBLENDCAPS_SRCALPHA,     D3DPBLENDCAPS_SRCALPHASAT,
                              D3DPBLENDCAPS_SRCCOLOR,     D3DPBLENDCAPS_ZERO};
const DWORD AddressOrder[6] = {D3DPTADDRESSCAPS_BORDER,        D3DPTADDRESSCAPS_CLAMP,
                               D3DPTADDRESSCAPS_INDEPENDENTUV, D3DPTADDRESSCAPS_MIRROR,
                               D3DPTADDRESSCAPS_MIRRORONCE,    D3DPTADDRESSCAPS_WRAP};
const DWORD StencilOrder[9] = {
    D3DSTENCILCAPS_KEEP,    D3DSTENCILCAPS_ZERO,    D3DSTENCILCAPS_REPLACE,
    D3DSTENCILCAPS_INCRSAT, D3DSTENCILCAPS_DECRSAT, D3DSTENCILCAPS_INVERT,
    D3DSTENCILCAPS_INCR,    D3DSTENCILCAPS_DECR,    D3DSTENCILCAPS_TWOSIDED};

const wchar_t* const DepthWords[8] = {L"ALWAYS", L"EQUAL",      L"GREATER", L"GREATER EQUA",
                                      L"LESS",   L"LESS EQUAL", L"NEVER",   L"NOT EQUAL"};
const wchar_t* const BlendWords[14] = {
    L"BLEND FACTOR",   L"BOTH INVSRC",    L"BOTH SRC",      L"DEST ALPHA",    L"DEST COLOR",
    L"INV DEST ALPHA", L"INV DEST COLOR", L"INV SRC ALPHA", L"INV SRC COLOR", L"ONE",
    L"SRC ALPHA",      L"SRC ALPHA SAT",  L"SRC COLOR",     L"ZERO"};
const wchar_t* const AddressWords[6] = {L"BORDER", L"CLAMP",        L"INDEPENDENT",
                                        L"MIRROR", L"MIRROR RONCE", L"WRAP"};
const wchar_t* const StencilWords[9] = {L"KEEP",   L"ZERO", L"REPLACE", L"INCRSAT",  L"DECRSAT",
                                        L"INVERT", L"INCR", L"DECR",    L"TWO SIDED"};

// Used here as a log call: control comes back and the report goes on with its next line.
void LogFlag(uint8_t flag, const wchar_t* label) {
    ThrowErrorMessage(Log, L"    [ %s ] %s\n", flag ? L"○" : L"×", label);
}

// Each label is the prefix followed by the word at the flag's own index; the shared N keeps flags
// and words equally long.
template <size_t N>
void LogFlags(const uint8_t (&flags)[N], const wchar_t* prefix, const wchar_t* const (&words)[N]) {
    for (size_t i = 0; i < N; ++i)
        ThrowErrorMessage(Log, L"    [ %s ] %s%s\n", flags[i] ? L"○" : L"×", prefix, words[i]);
}

// Leaves the refresh rate out on purpose, so that modes differing only in rate count as one.
bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Format == b.Format;
}

} // namespace

// Until the matrix is changed, GetScreenMatrix hands out the identity, which leaves coordinates as
// they are.
D3d9Manager::D3d9Manager() {
    D3DXMatrixIdentity(&screenMatrix);
}

// Lists the adapter's modes for the current display format only, one entry per size with the
// highest rate seen.
void D3d9Manager::EnumerateModes() {
    const D3DFORMAT format = displayMode.Format;
    // This is the adapter's raw count, repeated sizes included, so it can be larger than
    // displayModes.count.
    displayModeCount = direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    if (displayModeCount > 0)
        ThrowErrorMessage(Log, L"BackBuffer Format [ %s ]\n", GetFormatName(format));
    for (UINT i = 0; i < displayModeCount; ++i) {
        D3DDISPLAYMODE mode = {};
        // A mode that cannot be read is passed over and the rest are still listed.
        if (FAILED(direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode)))
            continue;
        bool merged = false;
        for (uint32_t j = 0; j < displayModes.count; ++j) {
            D3DDISPLAYMODE& known = displayModes.entries[j];
            if (SameMode(known, mode)) {
                // If 800 x 600 comes at 60, 75 and 70 Hz, the first makes the entry, the second
                // raises it to 75 and the third changes nothing.
                if (mode.RefreshRate > known.RefreshRate)
                    known.RefreshRate = mode.RefreshRate;
                merged = true;
            }
        }
        if (merged)
            continue;
        // The list holds 256 modes: further ones are left out.
        if (!displayModes.Append(mode))
            break;
        // Written only when a size is first added; a higher rate merged in later updates the entry
        // without a log line.
        ThrowErrorMessage(Log, L"  [ %u x %u ] [ %uHz ]\n", mode.Width, mode.Height,
                          mode.RefreshRate);
    }
}

// Tests every candidate format for one use and appends those the device accepts. The order of the
// list does not matter to SelectFormat, which brings its own order of preference.
void D3d9Manager::EnumerateFormatList(const wchar_t* heading, DWORD usage, D3DRESOURCETYPE type,
                                      List<D3DFORMAT>& list) {
    ThrowErrorMessage(Log, L"%s", heading);
    for (int i = 0; i < CandidateFormatCount; ++i) {
        const D3DFORMAT format = CandidateFormat(i);
        // The answer depends on the display format as well as on usage and type, so the lists hold
        // only for the displayMode in force when they were filled.
        if (FAILED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, deviceType, displayMode.Format,
                                               usage, type, format)))
            continue;
        // Only formats the list took are logged.
        if (list.Append(format))
            ThrowErrorMessage(Log, L"  [ %s ]\n", GetFormatName(format));
    }
}

// Returns true in every case, even without a Direct3D object, when the lists stay as they were.
// The result therefore does not show that any format was found.
bool D3d9Manager::EnumerateFormats() {
    if (!direct3D)
        return true;
    EnumerateModes();
    // Usage 0 asks for an ordinary texture. Render targets are also tested as textures, whereas
    // depth formats are tested as surfaces.
    EnumerateFormatList(L"使用可能なテクスチャフォーマットを列挙\n", 0, D3DRTYPE_TEXTURE,
                        textureFormats);
    EnumerateFormatList(L"使用可能なターゲットフォーマットを列挙\n", D3DUSAGE_RENDERTARGET,
                        D3DRTYPE_TEXTURE, targetFormats);
    EnumerateFormatList(L"使用可能な深度バッファフォーマットを列挙\n", D3DUSAGE_DEPTHSTENCIL,
                        D3DRTYPE_SURFACE, depthFormats);
    return true;
}

// Works on the given capabilities alone, without touching the device or the manager. The record
// starts zeroed and each group of capability bits becomes bytes of 0 or 1.
DeviceInfo MakeDeviceInfo(const D3DCAPS9& c) {
    DeviceInfo info = {};
    info.pureDevice = Flag(c.DevCaps, D3DDEVCAPS_PUREDEVICE);
    info.hardwareTransformAndLighting = Flag(c.DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    info.hardwareRasterization = Flag(c.DevCaps, D3DDEVCAPS_HWRASTERIZATION);
    info.deviceType = static_cast<uint32_t>(c.DeviceType);
    info.anisotropicMinify = Flag(c.TextureFilterCaps, D3DPTFILTERCAPS_MINFANISOTROPIC);
    info.anisotropicMagnify = Flag(c.TextureFilterCaps, D3DPTFILTERCAPS_MAGFANISOTROPIC);
    info.dither = Flag(c.RasterCaps, D3DPRASTERCAPS_DITHER);
    info.depthBias = Flag(c.RasterCaps, D3DPRASTERCAPS_DEPTHBIAS);
    info.wBuffer = Flag(c.RasterCaps, D3DPRASTERCAPS_WBUFFER);
    info.autoGenerateMipmap = Flag(c.Caps2, D3DCAPS2_CANAUTOGENMIPMAP);
    Flags(info.depthCompare, c.ZCmpCaps, DepthOrder);
    Flags(info.sourceBlend, c.SrcBlendCaps, BlendOrder);
    Flags(info.destinationBlend, c.DestBlendCaps, BlendOrder);
    info.cubeMap = Flag(c.TextureCaps, D3DPTEXTURECAPS_CUBEMAP);
    info.mipmap = Flag(c.TextureCaps, D3DPTEXTURECAPS_MIPMAP);
    info.perspective = Flag(c.TextureCaps, D3DPTEXTURECAPS_PERSPECTIVE);
    // POW2 and SQUAREONLY state limits, not abilities, so they are inverted: a set bit gives 1 - 1
    // = 0. Hardware with only conditional support for other sizes also sets POW2 and so counts as
    // lacking it.
    info.nonPowerOfTwo = 1 - Flag(c.TextureCaps, D3DPTEXTURECAPS_POW2);
    info.nonSquare = 1 - Flag(c.TextureCaps, D3DPTEXTURECAPS_SQUAREONLY);
    Flags(info.textureAddress, c.TextureAddressCaps, AddressOrder);
    info.maxAnisotropy = c.MaxAnisotropy;
    info.maxTextureWidth = c.MaxTextureWidth;
    info.maxTextureHeight = c.MaxTextureHeight;
    info.maxTextureRepeat = c.MaxTextureRepeat;
    info.maxTextureAspectRatio = c.MaxTextureAspectRatio;
    Flags(info.stencil, c.StencilCaps, StencilOrder);
    info.maxVertexW = c.MaxVertexW;
    info.guardBandLeft = c.GuardBandLeft;
    info.guardBandTop = c.GuardBandTop;
    info.guardBandRight = c.GuardBandRight;
    info.guardBandBottom = c.GuardBandBottom;
    info.maxPointSize = c.MaxPointSize;
    info.maxPrimitiveCount = c.MaxPrimitiveCount;
    info.maxVertexIndex = c.MaxVertexIndex;
    info.maxTextureBlendStages = c.MaxTextureBlendStages;
    info.maxSimultaneousTextures = c.MaxSimultaneousTextures;
    info.maxActiveLights = c.MaxActiveLights;
    info.maxVertexBlendMatrices = c.MaxVertexBlendMatrices;
    info.maxVertexBlendMatrixIndex = c.MaxVertexBlendMatrixIndex;
    info.vertexShaderVersion = c.VertexShaderVersion;
    info.pixelShaderVersion = c.PixelShaderVersion;
    info.maxVertexShaderConst = c.MaxVertexShaderConst;
    info.dynamicFlowControlDepth = static_cast<uint32_t>(c.VS20Caps.DynamicFlowControlDepth);
    info.staticFlowControlDepth = static_cast<uint32_t>(c.VS20Caps.StaticFlowControlDepth);
    // Tells a filled record from an empty one; CopyDeviceInfo returns it as its result.
    info.valid = 1;
    return info;
}

bool D3d9Manager::GetDeviceInfo() {
    // The null test has to come first, as it keeps the call from going through a null pointer. On
    // failure deviceInfo is left untouched, so a record from an earlier success stays valid.
    if (!direct3D || FAILED(direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, deviceType, &caps))) {
        ThrowErrorMessage(L"D3d9Manager::GetDeviceInfo", L"デバイス能力の取得に失敗しました");
        return false;
    }
    deviceInfo = MakeDeviceInfo(caps);
    LogDeviceInfo();
    return true;
}

// Reads only deviceInfo, so the record must be filled first. Yes-or-no abilities go through
// LogFlag and LogFlags, limits are printed as numbers.
void D3d9Manager::LogDeviceInfo() const {
    const DeviceInfo& d = deviceInfo;
    ThrowErrorMessage(Log, L"デバイス能力\n");
    LogFlag(d.pureDevice, L"ピュアデバイス");
    LogFlag(d.hardwareTransformAndLighting, L"ハードウェアＴｎＬ");
    LogFlag(d.hardwareRasterization, L"ハードウェアラスタライズ");
    LogFlag(d.anisotropicMinify, L"縮小異方性フィルタリング");
    LogFlag(d.anisotropicMagnify, L"拡大異方性フィルタリング");
    LogFlag(d.dither, L"ディザリング");
    LogFlag(d.depthBias, L"深度バイアス");
    LogFlag(d.wBuffer, L"Ｗバッファ");
    LogFlag(d.autoGenerateMipmap, L"ミップマップ自動生成");
    ThrowErrorMessage(Log, L"深度テスト能力\n");
    LogFlags(d.depthCompare, L"深度テスト ", DepthWords);
    ThrowErrorMessage(Log, L"ソースブレンド能力\n");
    LogFlags(d.sourceBlend, L"ソースブレンド ", BlendWords);
    ThrowErrorMessage(Log, L"デストブレンド能力\n");
    LogFlags(d.destinationBlend, L"デストブレンド ", BlendWords);
    ThrowErrorMessage(Log, L"テクスチャ能力\n");
    LogFlag(d.cubeMap, L"キューブマップ");
    LogFlag(d.mipmap, L"ミップマップ");
    LogFlag(d.perspective, L"パースペクティブコレクト");
    LogFlag(d.nonPowerOfTwo, L"２のべき乗以外のテクスチャ");
    LogFlag(d.nonSquare, L"正方形以外のテクスチャ");
    LogFlags(d.textureAddress, L"テクスチャ ", AddressWords);
    ThrowErrorMessage(Log, L"    テクスチャ最大横幅 [ %u ]\n", d.maxTextureWidth);
    ThrowErrorMessage(Log, L"    テクスチャ最大縦幅 [ %u ]\n", d.maxTextureHeight);
    ThrowErrorMessage(Log, L"    テクスチャ最大リピート数 [ %u ]\n", d.maxTextureRepeat);
    ThrowErrorMessage(Log, L"    テクスチャ最大アスペクト [ %u ]\n", d.maxTextureAspectRatio);
    ThrowErrorMessage(Log, L"    テクスチャ異方性の次数 [ %u ]\n", d.maxAnisotropy);
    ThrowErrorMessage(Log, L"ステンシル能力\n");
    LogFlags(d.stencil, L"ステンシル ", StencilWords);
    ThrowErrorMessage(Log, L"その他\n");
    ThrowErrorMessage(Log, L"    最大ｗ値 [ %lf ]\n", static_cast<double>(d.maxVertexW));
    ThrowErrorMessage(Log, L"    ガードバンド  左 [ %.3lf ]\n",
                      static_cast<double>(d.guardBandLeft));
    ThrowErrorMessage(Log, L"    ガードバンド  上 [ %.3lf ]\n",
                      static_cast<double>(d.guardBandTop));
    ThrowErrorMessage(Log, L"    ガードバンド  右 [ %.3lf ]\n",
                      static_cast<double>(d.guardBandRight));
    ThrowErrorMessage(Log, L"    ガードバンド  下 [ %.3lf ]\n",
                      static_cast<double>(d.guardBandBottom));
    ThrowErrorMessage(Log, L"    ポイントサイズ [ %.3lf ]\n", static_cast<double>(d.maxPointSize));
    ThrowErrorMessage(Log, L"    最大プリミティブ数 [ %u ]\n", d.maxPrimitiveCount);
    ThrowErrorMessage(Log, L"    最大インデックス数 [ %u ]\n", d.maxVertexIndex);
    ThrowErrorMessage(Log, L"    最大テクスチャステージ数 [ %u ]\n", d.maxTextureBlendStages);
    ThrowErrorMessage(Log, L"    最大マルチテクスチャ数 [ %u ]\n", d.maxSimultaneousTextures);
    ThrowErrorMessage(Log, L"    最大ハードウェアライト数 [ %u ]\n", d.maxActiveLights);
    ThrowErrorMessage(Log, L"    最大ブレンドマトリックス数 [ %u ]\n", d.maxVertexBlendMatrices);
    ThrowErrorMessage(Log, L"    最大ブレンドインデックス数 [ %u ]\n", d.maxVertexBlendMatrixIndex);
    ThrowErrorMessage(Log, L"    最大頂点シェーダー定数数 [ %u ]\n", d.maxVertexShaderConst);
    // Direct3D keeps the major version in the second lowest byte and the minor in the lowest; the
    // high word marks the shader type and is masked off. 0xFFFE0300 prints as 3.0.
    ThrowErrorMessage(Log, L"    頂点シェーダーバージョン [ %u.%u ]\n",
                      (d.vertexShaderVersion >> 8) & 0xFF, d.vertexShaderVersion & 0xFF);
    ThrowErrorMessage(Log, L"    ピクセルシェーダーバージョン[ %u.%u ]\n",
                      (d.pixelShaderVersion >> 8) & 0xFF, d.pixelShaderVersion & 0xFF);
    ThrowErrorMessage(Log, L"    動的フロー制御命令のネスティング [ %u ]\n",
                      d.dynamicFlowControlDepth);
    ThrowErrorMessage(Log, L"    静的フロー制御命令のネスティング [ %u ]\n",
                      d.staticFlowControlDepth);
}

// Turns a class of format into one concrete format, or D3DFMT_UNKNOWN if nothing fits. Only the
// table-based classes are checked against the enumerated lists; the hint and the back buffer
// format are returned without that check.
D3DFORMAT D3d9Manager::SelectFormat(FormatClass formatClass, D3DFORMAT hint) {
    struct Preference {
        const List<D3DFORMAT>* list;
        D3DFORMAT candidates[5];
    };
    // Indexed by the value of FormatClass, so rows must stay in the enum's order. Within a row the
    // first supported format wins, and unused places are zero, which is D3DFMT_UNKNOWN. The third
    // depth row names only formats with stencil bits.
    const Preference preferences[] = {
        {nullptr, {}},
        {&depthFormats, {D3DFMT_D16_LOCKABLE, D3DFMT_D16, D3DFMT_D15S1}},
        {&depthFormats, {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D24FS8}},
        {&depthFormats, {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D15S1}},
        {&textureFormats, {D3DFMT_DXT1}},
        {&textureFormats, {D3DFMT_DXT3, D3DFMT_DXT1}},
        {&textureFormats, {D3DFMT_DXT5, D3DFMT_DXT3, D3DFMT_DXT1}},
        {nullptr, {}},
        {&targetFormats, {D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5}},
        {&targetFormats, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}},
        {&targetFormats, {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F}},
        {&textureFormats, {D3DFMT_A8, D3DFMT_A8R3G3B2, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}},
        {&textureFormats, {D3DFMT_A8R8G8B8}},
        {&textureFormats, {D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R3G3B2}},
    };
    // Quality tries uncompressed formats before DXT, compressed the reverse. Each inner class
    // brings its own fallbacks, so Dxt5 may already end in DXT3 or DXT1.
    static const FormatClass quality[] = {FormatClassTexture32, FormatClassTexture16,
                                          FormatClassDxt5, FormatClassDxt3};
    static const FormatClass compressed[] = {FormatClassDxt5, FormatClassDxt3, FormatClassTexture32,
                                             FormatClassTexture16};
    switch (formatClass) {
    case FormatClassHint:
        // Packed 24-bit colour is widened to 32 bits, as Direct3D 9 devices rarely offer it for
        // textures; any other hint is returned unchanged.
        return hint == D3DFMT_R8G8B8 ? D3DFMT_A8R8G8B8 : hint;
    case FormatClassBackBuffer:
        return backBufferFormat;
    case FormatClassQuality:
    case FormatClassCompressed:
        // The inner classes all lead to table rows, so the recursion goes one level deep.
        // D3DFMT_UNKNOWN is 0 and tests false: without A8R8G8B8 but with A4R4G4B4 among the
        // textures, quality fails on Texture32 and returns A4R4G4B4 from Texture16.
        for (FormatClass inner : formatClass == FormatClassQuality ? quality : compressed)
            if (const D3DFORMAT format = SelectFormat(inner, D3DFMT_UNKNOWN))
                return format;
        return D3DFMT_UNKNOWN;
    default:
        break;
    }
    // Keeps values outside the table from being used as an index.
    if (formatClass < 0 || formatClass > FormatClassTexture16)
        return D3DFMT_UNKNOWN;
    const Preference& preference = preferences[formatClass];
    // The test for D3DFMT_UNKNOWN must stay in front: the rows with a null list hold nothing else,
    // so the pointer is never followed. With only DXT1 supported, the Dxt5 row passes over DXT5
    // and DXT3 and returns DXT1.
    for (D3DFORMAT candidate : preference.candidates)
        if (candidate != D3DFMT_UNKNOWN && preference.list->Contains(candidate))
            return candidate;
    return D3DFMT_UNKNOWN;
}

const wchar_t* D3d9Manager::GetFormatName(D3DFORMAT format) {
    return FormatName(format);
}

const wchar_t* D3d9Manager::GetErrorText(HRESULT code) {
    return ErrorText(code);
}

// Copies the record even when it is not yet valid, so the caller must go by the result: false
// means a null target or capabilities that were never read.
bool D3d9Manager::CopyDeviceInfo(DeviceInfo* info) {
    if (!info)
        return false;
    std::memcpy(info, &deviceInfo, sizeof deviceInfo);
    return deviceInfo.valid != 0;
}

// No reference is added, so the caller borrows the pointer and must not release it without an
// AddRef of its own.
IDirect3DDevice9* D3d9Manager::GetDevice() {
    return device;
}

// Gives out a copy, so changing it does not affect the manager; a null target is ignored.
void D3d9Manager::GetScreenMatrix(D3DXMATRIX* matrix) {
    if (matrix)
        *matrix = screenMatrix;
}

} // namespace d3d9
