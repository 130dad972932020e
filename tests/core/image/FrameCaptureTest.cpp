// The frame loop's capture: the finished frame goes through a BMP into the root layer.
#include "Brackwen.h"
#include "CaptureLayerProtocol.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// What the first frame paints. A root that still shows it in the second frame has received no
// capture.
constexpr uint32_t Red = 0xFFFF0000u;
// The window and the frame have the same size, so the frame is mapped one to one and the capture's
// expected size equals the frame's.
constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;

// Set by the test, read by the script's frames on the frame thread.
const wchar_t* captureModule = nullptr;
// How often the first frame asks for a capture.
int captureRequests = 0;

// What the second frame saw of the root layer.
struct RootSeen {
    // No layer is expected to report -1, so a second frame that never ran cannot pass for one that
    // saw the right size.
    int width = -1, height = -1;
    uint32_t topLeft = 0, bottomRight = 0;
};
RootSeen seen;

// The root layer's address arrives as an argument of the script's Initialize call and is taken
// from the recording; null as long as no such call is recorded.
LayerRecord* RootLayer() {
    const auto calls = recording::Calls("script", "Initialize");
    return calls.empty() ? nullptr : reinterpret_cast<LayerRecord*>(calls[0].b);
}

uint32_t* const* Rows(LayerRecord* layer) {
    return reinterpret_cast<uint32_t* const*>(
        layer->Invoke(layer, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
}

// The first frame paints the root and asks for the capture, which is made from the finished frame;
// only the second frame can therefore see the result. Runs on the frame thread, so it stores what
// it saw in seen and leaves the checks to the test.
void __cdecl OnFrame(int frame) {
    LayerRecord* root = RootLayer();
    if (!root)
        return;
    if (frame == 1) {
        uint32_t* const* rows = Rows(root);
        for (int y = 0; y < root->GetHeight(root); ++y)
            for (int x = 0; x < root->GetWidth(root); ++x)
                rows[y][x] = Red;
        // Switched only now, when the root already exists under the earlier setting: the module is
        // meant for the layer that the capture creates.
        SetLayerModule(captureModule);
        for (int i = 0; i < captureRequests; ++i)
            GetFrameImage();
    } else if (frame == 2) {
        seen.width = root->GetWidth(root);
        seen.height = root->GetHeight(root);
        // The rows are asked for again instead of being kept from the first frame, as the capture
        // may have given the root a new buffer.
        uint32_t* const* rows = Rows(root);
        // Without rows or with an empty layer the corners stay 0, which none of the tests expects.
        if (rows && seen.width > 0 && seen.height > 0) {
            seen.topLeft = rows[0][0];
            seen.bottomRight = rows[seen.height - 1][seen.width - 1];
        }
    }
}

class FrameCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeStream(); }
    static void TearDownTestSuite() { TerminateStream(); }

    // The layer module is a setting of the engine that outlives a test, so each test puts back
    // what it found, also after a failed assertion.
    void SetUp() override { previousModule = GetLayerModule(); }
    void TearDown() override { SetLayerModule(previousModule.c_str()); }

    // Two frames on the GDI frame buffer with the built-in root layer.
    void RunTwoFrames(const wchar_t* module, int requests) {
        // The recording, the result and the two inputs must be set before InitializeScripter
        // starts the frames that use them.
        recording::Reset();
        seen = RootSeen();
        captureModule = module;
        captureRequests = requests;
        SetScripterModule(L"RecordingScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        SetLayerModule(L"");
        recording::Behaviour().stopAfterFrames = 2;
        recording::Behaviour().onUpdateFrame = &OnFrame;
        InitializeDesplay(host.Window(), 1);
        SetFrameSize(FrameWidth, FrameHeight);
        SetMaxFPS(500);
        int result = 0;
        // Started on the window's thread, and ended there below. The result is read right after,
        // which relies on Invoke returning only when the call is done.
        host.Invoke([&] { result = InitializeScripter(0); });
        ASSERT_EQ(1, result);
        // Waits until the script's stop after two frames has taken the window down; only then is
        // seen complete.
        ASSERT_TRUE(host.WaitForDestroy());
        host.Invoke([] { TerminateScripter(); });
        TerminateDesplay();
    }

    // An export of the capture layer module, once the engine has loaded it.
    template <typename Function> static Function Export(const char* name) {
        // GetModuleHandleW neither loads the module nor adds a reference, so the lookup gives null
        // until the engine has loaded it.
        HMODULE module = GetModuleHandleW(L"CaptureLayer.dll");
        return module ? reinterpret_cast<Function>(
                            reinterpret_cast<void*>(GetProcAddress(module, name)))
                      : nullptr;
    }
    // Gives 0 while the module is not loaded, so a count taken before the first run is still a
    // valid starting point.
    static int32_t Creations() {
        auto get = Export<CaptureLayerCreationsFunction>("CaptureLayerCreations");
        return get ? get() : 0;
    }

    std::wstring previousModule;
    Watchdog watchdog{60000, "frame capture test"};
    TestHostWindow host{FrameWidth, FrameHeight};
};

TEST_F(FrameCaptureTest, TheRootLayerReceivesTheCapturedPicture) {
    // The module may still be loaded from an earlier test with its count running on, so only the
    // difference is compared.
    const int32_t before = Creations();
    RunTwoFrames(L"CaptureLayer", 2);
    EXPECT_EQ(FrameWidth, seen.width);
    EXPECT_EQ(FrameHeight, seen.height);
    EXPECT_EQ(CaptureLayerColour, seen.topLeft);
    EXPECT_EQ(CaptureLayerColour, seen.bottomRight);
    // Two requests in one frame make one capture, as wide and high as the mapped rectangle.
    EXPECT_EQ(before + 1, Creations());
    int32_t width = 0, height = 0;
    auto lastSize = Export<CaptureLayerLastSizeFunction>("CaptureLayerLastSize");
    ASSERT_NE(nullptr, lastSize);
    lastSize(&width, &height);
    EXPECT_EQ(FrameWidth, width);
    EXPECT_EQ(FrameHeight, height);
}

TEST_F(FrameCaptureTest, WithTheBuiltInLayerTheCaptureKeepsItsFreshContent) {
    RunTwoFrames(L"", 1);
    EXPECT_EQ(FrameWidth, seen.width);
    EXPECT_EQ(FrameHeight, seen.height);
    // Opaque black in place of the painted red shows that a capture was made and copied to the
    // root, although the built-in layer did not take in the picture.
    EXPECT_EQ(0xFF000000u, seen.topLeft);
    EXPECT_EQ(0xFF000000u, seen.bottomRight);
}

TEST_F(FrameCaptureTest, WithoutACaptureLayerTheFrameIsLeftAndTheLoopGoesOn) {
    RunTwoFrames(L"NoSuchCaptureModule", 1);
    // The failed capture must not end the loop: the second frame still comes, and it finds the
    // painted red.
    EXPECT_EQ(2u, recording::Calls("script", "UpdateFrame").size());
    EXPECT_EQ(FrameWidth, seen.width);
    EXPECT_EQ(Red, seen.topLeft);
    EXPECT_EQ(Red, seen.bottomRight);
}

TEST_F(FrameCaptureTest, NoRequestNoCapture) {
    const int32_t before = Creations();
    RunTwoFrames(L"CaptureLayer", 0);
    EXPECT_EQ(Red, seen.topLeft);
    EXPECT_EQ(before, Creations());
}

} // namespace
