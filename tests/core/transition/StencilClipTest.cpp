// Stencil clipping on a real Direct3D 9 device: a shape drawn between BeginMask and EndMask
// leaves no colour, and drawing between BeginClip and EndClip stops at its edges exactly.
#include "transition/StencilClip.h"

#include <d3d9.h>
#include "BackBufferPixels.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Draws flat-coloured quads through a StencilClip on a 64 by 64 back buffer and compares the
// pixels read back with the exact shape. The fixture makes a window, a device and a depth-stencil
// surface anew for each test. ClipAroundShape runs the fixed order of calls: BeginMask, the shape,
// EndMask, BeginClip, the fill, EndClip. The tests vary the two references and the clear value to
// choose which side of the shape gets painted.
constexpr int Size = 64;
constexpr uint32_t Blue = 0xFF0000FF, Red = 0xFFFF0000, Green = 0xFF00FF00;

// Positions are already in screen pixels. The member order has to match D3DFVF_XYZRHW |
// D3DFVF_DIFFUSE, and sizeof(Vertex) is the stride given to DrawPrimitiveUP.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

class StencilClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"StencilClipTest";
        // The class stays registered for the process, so in later tests this call fails and
        // CreateWindowW finds the earlier registration.
        RegisterClassW(&windowClass);
        window = CreateWindowW(L"StencilClipTest", L"", WS_POPUP | WS_VISIBLE, 0, 0, Size, Size,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, direct3d);
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = Size;
        parameters.BackBufferHeight = Size;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        // The eight stencil bits of this format hold the mask; a depth-only format would leave it
        // nowhere to go.
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(D3D_OK, direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                                 &device));
        // Known depth settings, which DepthTestIsPutBackAndStencilLeftOff expects to find again
        // after EndClip.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    }
    void TearDown() override {
        // Google Test runs TearDown even after a fatal failure in SetUp, so either pointer can
        // still be null here.
        if (device)
            device->Release();
        if (direct3d)
            direct3d->Release();
        DestroyWindow(window);
    }

    // A solid quad over the pixels [left, right) × [top, bottom).
    void Quad(int left, int top, int right, int bottom, D3DCOLOR colour) {
        // Direct3D 9 puts pixel centres on whole coordinates. Edges moved by half a pixel fall
        // between centres: 16 to 40 becomes 15.5 to 39.5 and covers columns 16 to 39 with no
        // doubtful edge.
        const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
        const Vertex quad[4] = {
            {l, t, 0, 1, colour}, {r, t, 0, 1, colour}, {l, b, 0, 1, colour}, {r, b, 0, 1, colour}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    }

    std::vector<uint32_t> ReadBack() { return BackBufferPixels(device, Size, Size); }

    // The shape [16, 40) × [8, 24) masked, then the whole target drawn green through the clip.
    std::vector<uint32_t> ClipAroundShape(int32_t maskReference, int32_t clipReference,
                                          int32_t clearValue) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, Blue, 1.0f, 0);
        device->BeginScene();
        StencilClip clip(maskReference, clipReference);
        EXPECT_TRUE(clip.BeginMask(device, clearValue));
        EXPECT_EQ(0, clip.State());
        // No test expects red anywhere, so a mask that wrote colour would show up as a wrong
        // pixel.
        Quad(16, 8, 40, 24, Red);
        EXPECT_TRUE(clip.EndMask());
        EXPECT_TRUE(clip.BeginClip());
        EXPECT_EQ(1, clip.State());
        Quad(0, 0, Size, Size, Green);
        EXPECT_TRUE(clip.EndClip(0));
        device->EndScene();
        return ReadBack();
    }

    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// Has to name the same half-open bounds as the masked Quad in ClipAroundShape.
bool InShape(int x, int y) {
    return x >= 16 && x < 40 && y >= 8 && y < 24;
}

TEST_F(StencilClipTest, ClipKeepsDrawingOutsideTheMarkedShape) {
    const std::vector<uint32_t> pixels = ClipAroundShape(1, 1, 0);
    ASSERT_EQ(static_cast<size_t>(Size * Size), pixels.size());
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            ASSERT_EQ(InShape(x, y) ? Blue : Green, pixels[y * Size + x]) << x << "," << y;
}

// Swapping the mask reference and the clear value turns the result round: with 0 and 1 the shape
// is painted, with 1 and 0 its surroundings are.
TEST_F(StencilClipTest, ClipKeepsDrawingInsideTheMarkedShape) {
    const std::vector<uint32_t> pixels = ClipAroundShape(0, 1, 1);
    ASSERT_EQ(static_cast<size_t>(Size * Size), pixels.size());
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            ASSERT_EQ(InShape(x, y) ? Green : Blue, pixels[y * Size + x]) << x << "," << y;
}

TEST_F(StencilClipTest, DepthTestIsPutBackAndStencilLeftOff) {
    ClipAroundShape(1, 1, 0);
    // 7 is neither FALSE nor D3DCMP_LESSEQUAL, so a query that wrote nothing cannot pass for a
    // restored state.
    DWORD zEnable = 7, zFunc = 7, stencil = 7;
    device->GetRenderState(D3DRS_ZENABLE, &zEnable);
    device->GetRenderState(D3DRS_ZFUNC, &zFunc);
    device->GetRenderState(D3DRS_STENCILENABLE, &stencil);
    EXPECT_EQ(static_cast<DWORD>(FALSE), zEnable);
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_LESSEQUAL), zFunc);
    EXPECT_EQ(static_cast<DWORD>(FALSE), stencil);
    // EndClip cleared the stencil: a later clip without a mask reaches everything.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, Blue, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILREF, 0);
    Quad(0, 0, Size, Size, Green);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->EndScene();
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_FALSE(pixels.empty());
    // Column 20, row 10 lies inside the masked shape, where a leftover mask value would fail the
    // comparison with 0 and leave blue.
    EXPECT_EQ(Green, pixels[10 * Size + 20]);
}

TEST(StencilClipWithoutDevice, EveryOperationFails) {
    StencilClip clip(1, 1);
    EXPECT_FALSE(clip.BeginMask(nullptr, 0));
    EXPECT_FALSE(clip.EndMask());
    EXPECT_FALSE(clip.BeginClip());
    EXPECT_FALSE(clip.EndClip(0));
}

} // namespace
