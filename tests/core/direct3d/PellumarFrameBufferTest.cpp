// The Direct3D frame buffer with the texture layer plug-in of the plug-in folder. The plug-in
// binds the engine library for its messages and files only.
#include "BrackwenDisplay.h"
#include "BrackwenError.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "BackBuffer.h"
#include "TestHost.h"
#include "framebuffer/FrameBufferDirect3D.h"
#include "display/DisplayState.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Guards messages, which the catcher appends to while a test may be searching it.
std::mutex lock;
// Nothing here empties the list, so a search covers the messages of earlier tests in this program
// too.
std::vector<std::wstring> messages;

int BRACKWEN_CALL Collect(const wchar_t* source, const wchar_t* message) {
    std::lock_guard<std::mutex> guard(lock);
    messages.push_back(std::wstring(source) + L":" + message);
    return 0;
}

bool Reported(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(lock);
    for (const std::wstring& m : messages)
        if (m.find(text) != std::wstring::npos)
            return true;
    return false;
}

// Sets up a windowed Direct3D frame buffer without naming a plug-in path or module, so the
// engine's current settings decide which plug-in is loaded.
class PellumarFrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed first so that messages from initialisation are collected as well.
        SetErrorCatcher(Collect);
        ASSERT_EQ(1, InitializeDesplay(host.Window(), 3));
        SetWindowMode(0);
        SetEnlargeMode(1);
        SetFrameSize(1280, 720);
        // A fatal failure in SetUp keeps the test body from running without a frame buffer.
        ASSERT_EQ(1, CreateFrameBuffer());
    }
    void TearDown() override { TerminateDesplay(); }

    // Draws the layer at (10, 10) and presents; 'shown' gets the back buffer's pixel where
    // the layer's middle lands through the frame transform.
    bool Frame(LayerRecord* layer, uint32_t& shown) {
        if (BeginDrawFrameBuffer() != 1)
            return false;
        DrawLayerXY(Root(), layer, 10, 10);
        if (EndDrawFrameBuffer() != 1)
            return false;
        auto* frameBuffer = dynamic_cast<FrameBufferDirect3D*>(TheDisplayState.frameBuffer.load());
        UINT width = 0, height = 0;
        // Read after drawing has ended and before presenting, while the frame is still in the back
        // buffer.
        const std::vector<uint32_t> pixels = ReadBackBuffer(frameBuffer->device, width, height);
        const RECT m = frameBuffer->mappedRect;
        // 42 is the layer's offset of 10 plus half its 64 pixels. Multiplying first keeps the
        // integer division exact enough: on a mapped width of 1920, 42 * 1920 / 1280 = 63, whereas
        // 1920 / 1280 alone would be cut to 1.
        const int x = m.left + (42 * (m.right - m.left)) / 1280;
        const int y = m.top + (42 * (m.bottom - m.top)) / 720;
        // A failed read gives 0, which cannot be mistaken for the red that is expected.
        shown = pixels.empty() ? 0 : pixels[y * width + x] & 0xFFFFFF;
        return UpdateFrameBuffer() == 1;
    }
    static LayerRecord* Root() { return TheDisplayState.rootLayer; }

    // Declared before the window, so it is built first and destroyed last and covers the window's
    // lifetime too.
    Watchdog watchdog{60000, "texture plug-in frame buffer test"};
    TestHostWindow host{1280, 720};
};

TEST_F(PellumarFrameBufferTest, TextureLayersSurviveWindowModeSwitches) {
    EXPECT_EQ(3, GetBufferingMode());
    LayerRecord* picture = CreateLayer(nullptr, 0, 0, 64, 64);
    ASSERT_NE(nullptr, picture);
    EXPECT_STREQ(LAYER_TYPE_TEXTURE, picture->GetLayerType());
    FillRectLayer(picture, nullptr, 0xFFFF0000);
    LayerRecord* target = CreateLayer(nullptr, 0, 0, 64, 64);
    ASSERT_NE(nullptr, target);
    // Direct3D 9 refuses to reset a device while a render target is alive, so this layer makes
    // each switch depend on the plug-in releasing its surfaces.
    target->Invoke(target, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget, 0);
    uint32_t shown = 0;
    EXPECT_TRUE(Frame(picture, shown));
    EXPECT_EQ(0xFF0000u, shown);
    for (int mode : {1, 0, 1, 0}) {
        EXPECT_EQ(1, ChangeWindowMode(mode));
        EXPECT_EQ(mode, GetWindowMode());
        // Cleared so that red from an earlier round cannot pass for this one.
        shown = 0;
        EXPECT_TRUE(Frame(picture, shown)) << "mode " << mode;
        EXPECT_EQ(0xFF0000u, shown) << "mode " << mode;
    }
    // Catches a reset that failed along the way even if a later attempt succeeded.
    EXPECT_FALSE(Reported(L"デバイスリセット失敗"));
    DestroyLayer(picture);
    DestroyLayer(target);
}

} // namespace
