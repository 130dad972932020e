// A text layer through the whole engine: the Direct3D frame buffer with the real texture
// layer module as the current module, the text layer drawn onto its root layer in a frame,
// the frame read back from the device.
#include "Brackwen.h"
#include "BrackwenD3d9.h"
#include "GlyphReference.h"
#include "TestHost.h"
#include "TextLayerCalls.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int FrameWidth = 1280;
constexpr int FrameHeight = 720;

using ProbeManagerFunction = d3d9::ID3d9Manager*(BRACKWEN_CALL*)(void);

// The render target's pixels, read back into system memory.
std::vector<uint32_t> ReadRenderTarget(IDirect3DDevice9* device, UINT& width) {
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetRenderTarget(0, &target)))
        return pixels;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        width = desc.Width;
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * width],
                        static_cast<const char*>(locked.pBits) + y * locked.Pitch, width * 4);
        copy->UnlockRect();
    }
    if (copy)
        copy->Release();
    target->Release();
    return pixels;
}

class TextFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFrameSize(FrameWidth, FrameHeight);
        ASSERT_EQ(1, InitializeDesplay(host_.Window(), 3));
        int created = 0;
        host_.Invoke([&] { created = CreateFrameBuffer(); });
        ASSERT_EQ(1, created);
        // The probe module keeps the manager the registry hands every layer module.
        EXPECT_EQ(nullptr, CreateLayer(L"ManagerProbe", 0, 0, 1, 1));
        auto probe = reinterpret_cast<ProbeManagerFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"ManagerProbe.dll"), "ProbeManager")));
        ASSERT_NE(nullptr, probe);
        manager_ = probe();
        ASSERT_NE(nullptr, manager_);
    }
    // The program's shut-down order: the frame buffer and its retired root go while the
    // device's code is still running, not at unload.
    void TearDown() override {
        host_.Invoke([] {
            TerminateScripter();
            TerminateDesplay();
        });
    }

    TestHostWindow host_{FrameWidth, FrameHeight};
    d3d9::ID3d9Manager* manager_ = nullptr;
};

TEST_F(TextFrameTest, TextDrawnOntoTheRootReachesTheFrame) {
    ASSERT_STREQ(L"Pellumar", GetLayerModule());
    LayerRecord* root = manager_->GetRootLayer();
    IDirect3DDevice9* device = manager_->GetDevice();
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, device);
    ASSERT_EQ(244, GetTemplateLayerSize());

    constexpr int X = 300, Y = 200, Width = 240, Height = 60;
    LayerRecord* text = CreateLayer(L"Glyphant", X, Y, Width, Height);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ(LAYER_TYPE_TEXT, text->GetLayerType());
    EXPECT_EQ(0, Call(text, LAYER_COMMAND_SET_TEXT, L"今日は"));
    EXPECT_EQ(1, Call(text, LAYER_COMMAND_ADD_TEXT, L"晴れ"));

    UINT width = 0;
    std::vector<uint32_t> frame;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, BeginDrawFrameBuffer());
        DrawLayer(root, text);
        ASSERT_EQ(1, EndDrawFrameBuffer());
        frame = ReadRenderTarget(device, width);
        EXPECT_EQ(1, UpdateFrameBuffer());
    }
    ASSERT_EQ(static_cast<UINT>(FrameWidth), width);
    ASSERT_GE(frame.size(), static_cast<size_t>(FrameWidth) * FrameHeight);

    ReferenceFont reference(JapaneseFace, -32);
    Picture alpha(Width, Height, 0);
    PaintText(alpha, reference, L"今日は晴れ", 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(0, MismatchedTextPixels(frame, FrameWidth, alpha, X, Y));
    int lit = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            lit += (frame[static_cast<size_t>(Y + y) * FrameWidth + X + x] & 0xFF) == 0xFF;
    EXPECT_GT(lit, 100);
    DestroyLayer(text);
}

} // namespace
