// The Direct3D frame buffer with the texture layer plug-in of the plug-in folder, through the
// engine library's exports only.
#include "BrackwenDisplay.h"
#include "BrackwenError.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex lock;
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

class PellumarFrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetErrorCatcher(Collect);
        ASSERT_EQ(1, InitializeDesplay(host.Window(), 3));
        SetWindowMode(0);
        SetEnlargeMode(1);
        SetFrameSize(1280, 720);
        ASSERT_EQ(1, CreateFrameBuffer());
        root = CreateLayer(nullptr, 0, 0, 1, 1) ? nullptr : nullptr;
    }
    void TearDown() override { TerminateDesplay(); }

    bool Frame(LayerRecord* layer) {
        if (BeginDrawFrameBuffer() != 1)
            return false;
        if (layer)
            DrawLayerXY(Root(), layer, 10, 10);
        return EndDrawFrameBuffer() == 1 && UpdateFrameBuffer() == 1;
    }
    LayerRecord* Root() const { return rootLayer; }

    Watchdog watchdog{60000, "texture plug-in frame buffer test"};
    TestHostWindow host{1280, 720};
    LayerRecord* root = nullptr;
    LayerRecord* rootLayer = nullptr;
};

TEST_F(PellumarFrameBufferTest, TextureLayersSurviveWindowModeSwitches) {
    EXPECT_EQ(3, GetBufferingMode());
    LayerRecord* picture = CreateLayer(nullptr, 0, 0, 64, 64);
    ASSERT_NE(nullptr, picture);
    EXPECT_STREQ(LAYER_TYPE_TEXTURE, picture->GetLayerType());
    FillRectLayer(picture, nullptr, 0xFFFF0000);
    LayerRecord* target = CreateLayer(nullptr, 0, 0, 64, 64);
    ASSERT_NE(nullptr, target);
    target->Invoke(target, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget, 0);
    EXPECT_TRUE(Frame(picture));
    for (int mode : {1, 0, 1, 0}) {
        EXPECT_EQ(1, ChangeWindowMode(mode));
        EXPECT_EQ(mode, GetWindowMode());
        EXPECT_TRUE(Frame(picture)) << "mode " << mode;
    }
    EXPECT_FALSE(Reported(L"デバイスリセット失敗"));
    DestroyLayer(picture);
    DestroyLayer(target);
}

} // namespace
