// The device manager's own answers: format names, error texts, format classes, the
// device-information record, the root texture's size and the manager layer modules keep.
#include "ScriptedDirect3D.h"
#include "direct3d/D3d9Manager.h"
#include "direct3d/LayerDeviceManager.h"
#include "direct3d/TextureSize.h"
#include "BrackwenError.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Answers null for the root layer, so a test can build a manager with no frame buffer and fill its
// public lists and fields by hand.
class ManagerUnderTest : public d3d9::D3d9Manager {
public:
    LayerRecord* GetRootLayer() override { return nullptr; }
};

struct NameCase {
    D3DFORMAT format;
    const wchar_t* name;
};

TEST(D3d9ManagerTest, FormatNames) {
    const NameCase cases[] = {
        {D3DFMT_UNKNOWN, L"UNKNOWN"},   {static_cast<D3DFORMAT>(1), L""},
        {D3DFMT_A8R8G8B8, L"A8R8G8B8"}, {D3DFMT_R5G6B5, L"R5G6B5"},
        {D3DFMT_DXT1, L"DXT1"},         {D3DFMT_D24S8, L"D24S8"},
        {D3DFMT_G16R16, L"G16R16"},     {D3DFMT_A8B8G8R8, L"A8B8G8R8"},
        {D3DFMT_X8B8G8R8, L"X8B8G8R8"}, {D3DFMT_A32B32G32R32F, L"A32B32G32R32F"},
        {D3DFMT_INDEX32, L"INDEX32"},   {D3DFMT_CxV8U8, L"CxV8U8"},
    };
    ManagerUnderTest manager;
    for (const NameCase& c : cases)
        EXPECT_STREQ(c.name, manager.GetFormatName(c.format)) << c.format;
}

struct TextCase {
    HRESULT code;
    const wchar_t* text;
};

TEST(D3d9ManagerTest, ErrorTexts) {
    // A code with no text of its own, 0x12345678, must get the general last text. The space that
    // ends the INVALIDMESH text is part of the comparison, so trimming it fails the test.
    const TextCase cases[] = {
        {D3D_OK, L"エラーは発生していない。"},
        {D3DERR_DEVICELOST,
         L"デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。"},
        {D3DERR_DEVICENOTRESET, L"デバイスはリセットできない。"},
        {E_OUTOFMEMORY,
         L"Direct3D が呼び出しを完了するための十分なメモリを割り当てることができなかった。"},
        {D3DXERR_INVALIDMESH, L"メッシュが無効である。 "},
        {D3DXERR_INVALIDDATA, L"データが無効である。"},
        {static_cast<HRESULT>(0x12345678), L"未知のエラー。"},
    };
    ManagerUnderTest manager;
    for (const TextCase& c : cases)
        EXPECT_STREQ(c.text, manager.GetErrorText(c.code)) << std::hex << c.code;
}

struct ClassCase {
    int formatClass;
    D3DFORMAT hint;
    D3DFORMAT expected;
};

// An adapter with 32-bit textures and targets, D24S8 and no DXT or 16-bit formats.
TEST(D3d9ManagerTest, FormatClassesOfAnAdapterWithout16BitOrCompressedTextures) {
    ManagerUnderTest m;
    m.textureFormats.Append(D3DFMT_A8R8G8B8);
    m.textureFormats.Append(D3DFMT_X8R8G8B8);
    m.targetFormats.Append(D3DFMT_X8R8G8B8);
    m.depthFormats.Append(D3DFMT_D24S8);
    m.backBufferFormat = D3DFMT_X8R8G8B8;
    // A hint is followed only where the class takes one and the format is listed: class 0 gives
    // X8R8G8B8 as asked, but turns the unlisted R8G8B8 into A8R8G8B8. Class 7 refuses A8R8G8B8,
    // which is a texture format here but no target, and gives X8R8G8B8. Classes 16 and -1 give
    // UNKNOWN although their hint is in the texture list.
    const ClassCase cases[] = {
        {0, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},   {0, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
        {1, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},   {2, D3DFMT_UNKNOWN, D3DFMT_D24S8},
        {3, D3DFMT_D16, D3DFMT_D24S8},         {4, D3DFMT_DXT1, D3DFMT_UNKNOWN},
        {6, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},   {7, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
        {8, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},   {9, D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8},
        {11, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8}, {12, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8},
        {13, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},  {14, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8},
        {15, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8}, {16, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN},
        {-1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN},
    };
    for (const ClassCase& c : cases)
        EXPECT_EQ(c.expected, m.SelectFormat(static_cast<FormatClass>(c.formatClass), c.hint))
            << "class " << c.formatClass;
}

// The lists are filled in an order unlike the expected choices, so the answer must come from the
// class's own order of preference: class 2 gives D32, appended last, and class 11 gives A8
// although A8R8G8B8 came first. The test above shows the fallback: without A8 or DXT5, classes 11
// and 15 gave A8R8G8B8.
TEST(D3d9ManagerTest, FormatClassesPreferTheirFirstCandidate) {
    ManagerUnderTest m;
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8, D3DFMT_DXT1, D3DFMT_DXT5})
        m.textureFormats.Append(f);
    for (D3DFORMAT f : {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24X8, D3DFMT_D32})
        m.depthFormats.Append(f);
    const ClassCase cases[] = {
        {1, D3DFMT_UNKNOWN, D3DFMT_D16_LOCKABLE}, {2, D3DFMT_UNKNOWN, D3DFMT_D32},
        {5, D3DFMT_UNKNOWN, D3DFMT_DXT1},         {6, D3DFMT_UNKNOWN, D3DFMT_DXT5},
        {11, D3DFMT_UNKNOWN, D3DFMT_A8},          {13, D3DFMT_UNKNOWN, D3DFMT_A4R4G4B4},
        {14, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8},    {15, D3DFMT_UNKNOWN, D3DFMT_DXT5},
    };
    for (const ClassCase& c : cases)
        EXPECT_EQ(c.expected, m.SelectFormat(static_cast<FormatClass>(c.formatClass), c.hint))
            << "class " << c.formatClass;
}

TEST(D3d9ManagerTest, ListsStopAtTheirCapacity) {
    ManagerUnderTest m;
    // Append doesn't check that a value is a real format, so 1000 to 1255 serve as 256 distinct
    // entries. The next one must be refused and leave the count as it was.
    for (int i = 0; i < d3d9::D3d9Manager::ListCapacity; ++i)
        EXPECT_TRUE(m.textureFormats.Append(static_cast<D3DFORMAT>(1000 + i)));
    EXPECT_FALSE(m.textureFormats.Append(D3DFMT_A8R8G8B8));
    EXPECT_EQ(256u, m.textureFormats.count);
}

// Reads the record by byte offset, not by field name, so that moving a field fails the test even
// when MakeDeviceInfo still fills it correctly. The capabilities start zeroed and get only a few
// bits, so a flag stored in a neighbour's place shows.
TEST(D3d9ManagerTest, DeviceInfoRecordFromCapabilities) {
    D3DCAPS9 caps = {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION;
    caps.ZCmpCaps = D3DPCMPCAPS_ALWAYS | D3DPCMPCAPS_NEVER;
    caps.SrcBlendCaps = D3DPBLENDCAPS_BLENDFACTOR | D3DPBLENDCAPS_ZERO;
    caps.DestBlendCaps = D3DPBLENDCAPS_INVSRCALPHA;
    caps.TextureCaps = D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP;
    caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_TWOSIDED;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 2048;
    caps.MaxVertexW = 1e10f;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.VS20Caps.StaticFlowControlDepth = 4;
    const DeviceInfo info = d3d9::MakeDeviceInfo(caps);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    uint32_t word;
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(0, bytes[1]);
    EXPECT_EQ(1, bytes[3]);
    std::memcpy(&word, bytes + 4, 4);
    EXPECT_EQ(static_cast<uint32_t>(D3DDEVTYPE_HAL), word);
    const int setFlags[] = {14, 20, 22, 35, 43, 51, 53, 60, 84, 92};
    // Checks the clear flags as well as the set ones. Byte 53 is left to its own check below, and
    // 61 to 63 aren't compared.
    for (int i = 8; i < 64; ++i) {
        if (i == 53 || (i >= 61 && i < 64))
            continue;
        bool set = false;
        for (int f : setFlags)
            set = set || f == i;
        EXPECT_EQ(set ? 1 : 0, bytes[i]) << "byte " << i;
    }
    // These two are stored the other way round from the capability bits: 1 means that the
    // restriction is absent.
    EXPECT_EQ(1, bytes[53]); // POW2 clear
    EXPECT_EQ(0, bytes[54]); // SQUAREONLY set
    EXPECT_EQ(1, bytes[84]);
    EXPECT_EQ(1, bytes[92]);
    std::memcpy(&word, bytes + 68, 4);
    EXPECT_EQ(4096u, word);
    std::memcpy(&word, bytes + 72, 4);
    EXPECT_EQ(2048u, word);
    float value;
    std::memcpy(&value, bytes + 96, 4);
    EXPECT_EQ(1e10f, value);
    std::memcpy(&word, bytes + 152, 4);
    EXPECT_EQ(static_cast<uint32_t>(D3DPS_VERSION(3, 0)), word);
    std::memcpy(&word, bytes + 164, 4);
    EXPECT_EQ(4u, word);
}

TEST(D3d9ManagerTest, NullOutPointersAreRefused) {
    ManagerUnderTest m;
    // Makes the record valid first, so that the refusal can only come from the null pointer.
    m.deviceInfo.valid = 1;
    EXPECT_FALSE(m.CopyDeviceInfo(nullptr));
    m.GetScreenMatrix(nullptr);
    DeviceInfo copy;
    std::memset(&copy, 0xAB, sizeof copy);
    EXPECT_TRUE(m.CopyDeviceInfo(&copy));
    EXPECT_EQ(0, std::memcmp(&copy, &m.deviceInfo, sizeof copy));
}

std::vector<std::wstring> logged;
// Both strings must be non-null, as they go straight into std::wstring. A report with an empty
// source becomes a line that starts with the colon, as in the expectations below.
int BRACKWEN_CALL Keep(const wchar_t* source, const wchar_t* message) {
    logged.push_back(std::wstring(source) + L":" + message);
    return 0;
}

bool Logged(const std::wstring& text) {
    for (const std::wstring& line : logged)
        if (line == text)
            return true;
    return false;
}

// What an adapter reports that Wine's cannot: only square textures, more than 256 modes,
// capabilities that cannot be read.
TEST(D3d9ManagerTest, ScriptedAdapterModesAndCapabilities) {
    Script().textureCaps = D3DPTEXTURECAPS_SQUAREONLY;
    Script().modeCount = 300;
    // The previous catcher is put back at the end, since the setting outlives this test.
    const ErrorCatcher kept = SetErrorCatcher(Keep);
    logged.clear();
    {
        ManagerUnderTest m;
        m.direct3D = CreateScriptedDirect3D(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, m.direct3D);
        ASSERT_TRUE(
            SUCCEEDED(m.direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m.displayMode)));
        m.deviceType = D3DDEVTYPE_HAL;
        EXPECT_TRUE(m.EnumerateFormats());
        // displayModeCount keeps the adapter's full 300 while the list stops at 256 entries. The
        // widths grow by one from 640, so 640 + 255 = 895 in the last entry shows that the first
        // 256 modes were kept in order.
        EXPECT_EQ(300u, m.displayModeCount);
        EXPECT_EQ(256u, m.displayModes.count);
        EXPECT_EQ(895u, m.displayModes.entries[255].Width);
        EXPECT_TRUE(m.GetDeviceInfo());
        EXPECT_EQ(0, m.deviceInfo.nonSquare);
        EXPECT_TRUE(Logged(L":    [ × ] 正方形以外のテクスチャ\n"));
        EXPECT_TRUE(Logged(L":  [ 640 x 480 ] [ 60Hz ]\n"));
        EXPECT_TRUE(Logged(L":使用可能なテクスチャフォーマットを列挙\n"));
        EXPECT_TRUE(Logged(L":  [ A8R8G8B8 ]\n"));

        Script().failCaps = true;
        logged.clear();
        // Clears what the first read left behind: a record still marked valid would let
        // CopyDeviceInfo below succeed. That call must fail and still replace the 0xAB bytes with
        // zeros, so a caller that ignores the result reads no leftovers.
        m.deviceInfo = {};
        EXPECT_FALSE(m.GetDeviceInfo());
        EXPECT_TRUE(Logged(L"D3d9Manager::GetDeviceInfo:デバイス能力の取得に失敗しました"));
        DeviceInfo copy;
        std::memset(&copy, 0xAB, sizeof copy);
        EXPECT_FALSE(m.CopyDeviceInfo(&copy));
        EXPECT_EQ(0, copy.valid);
        EXPECT_EQ(0u, copy.maxTextureWidth);
        m.direct3D->Release();
    }
    SetErrorCatcher(kept);
    ResetScript();
}

struct SizeCase {
    int32_t frameWidth, frameHeight;
    uint32_t maxWidth, maxHeight;
    bool nonSquare;
    bool ok;
    uint32_t width, height;
};

// Each side is rounded up to a power of two, no less than 2048, then cut to the largest power of
// two within the device's maximum: 2560 x 1440 gives 4096 x 2048, and a maximum of 3000 counts as
// 2048. Where only square textures are allowed, both sides take the larger need, held to the
// tighter maximum: 4096 x 2048 leaves 2048 x 2048. INT32_MAX needs 0x80000000, which fits only an
// unsigned 32-bit value. A maximum of 0 on either side is a failure.
TEST(TextureSizeTest, PowersOfTwoWithinTheDevicesMaximum) {
    const SizeCase cases[] = {
        {1280, 720, 16384, 16384, true, true, 2048, 2048},
        {100, 100, 1024, 1024, true, true, 1024, 1024},
        {2560, 1440, 4096, 4096, true, true, 4096, 2048},
        {2560, 1440, 4096, 4096, false, true, 4096, 4096},
        {2560, 1440, 2048, 2048, true, true, 2048, 2048},
        {2560, 1440, 4096, 2048, false, true, 2048, 2048},
        {-5, 3000, 16384, 16384, true, true, 2048, 4096},
        {1280, 720, 3000, 3000, true, true, 2048, 2048},
        {(1 << 30) + 1, 5, 16384, 16384, true, true, 16384, 2048},
        {INT32_MAX, INT32_MAX, 0xFFFFFFFFu, 0xFFFFFFFFu, true, true, 0x80000000u, 0x80000000u},
        {1280, 720, 0, 16384, true, false, 0, 0},
        {1280, 720, 16384, 0, true, false, 0, 0},
    };
    for (const SizeCase& c : cases) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(c.ok, d3d9::RootTextureSize(c.frameWidth, c.frameHeight, c.maxWidth, c.maxHeight,
                                              c.nonSquare, w, h))
            << c.frameWidth << "x" << c.frameHeight << " max " << c.maxWidth;
        if (c.ok) {
            EXPECT_EQ(c.width, w) << c.frameWidth << "x" << c.frameHeight << " max " << c.maxWidth;
            EXPECT_EQ(c.height, h) << c.frameWidth << "x" << c.frameHeight << " max " << c.maxWidth;
        }
    }
}

// With no Direct3D frame buffer the manager that layer modules keep answers without a device.
TEST(LayerDeviceManagerTest, AnswersWithoutAFrameBuffer) {
    d3d9::ID3d9Manager& m = d3d9::LayerModulesDeviceManager();
    // Without a device no format is granted, not even one given as the hint, while names and error
    // texts are still answered.
    EXPECT_EQ(D3DFMT_UNKNOWN, m.SelectFormat(FormatClassTexture32, D3DFMT_UNKNOWN));
    EXPECT_EQ(D3DFMT_UNKNOWN, m.SelectFormat(FormatClassHint, D3DFMT_A8R8G8B8));
    EXPECT_STREQ(L"A8R8G8B8", m.GetFormatName(D3DFMT_A8R8G8B8));
    EXPECT_STREQ(L"UNKNOWN", m.GetFormatName(D3DFMT_UNKNOWN));
    EXPECT_STREQ(L"デバイスはリセットできない。", m.GetErrorText(D3DERR_DEVICENOTRESET));
    DeviceInfo info;
    // The record must come back as all zeros even though the call returns false.
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_FALSE(m.CopyDeviceInfo(&info));
    const DeviceInfo zero = {};
    EXPECT_EQ(0, std::memcmp(&zero, &info, sizeof info));
    EXPECT_FALSE(m.CopyDeviceInfo(nullptr));
    EXPECT_EQ(nullptr, m.GetDevice());
    // Starts with 2 in every cell, so it equals the identity only if GetScreenMatrix wrote all
    // sixteen.
    D3DXMATRIX matrix(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2), identity;
    D3DXMatrixIdentity(&identity);
    m.GetScreenMatrix(&matrix);
    EXPECT_TRUE(matrix == identity);
    m.GetScreenMatrix(nullptr);
    EXPECT_EQ(nullptr, m.GetRootLayer());
}

} // namespace
