// The nine effects on the Direct3D frame buffer with the texture layers, read back from the
// back buffer frame by frame, with a clock of the test's own.
#include "BackBufferPixels.h"
#include "BrackwenD3d9.h"
#include "BrackwenDisplay.h"
#include "BrackwenError.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "BrackwenTransition.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "scripter/FrameSteps.h"
#include "state/EngineState.h"
#include "threading/LockGuard.h"
#include "transition/TransitionShape.h"
#include "transition/TransitionState.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;
constexpr uint32_t Duration = 1024;

std::atomic<uint32_t> now{0};
uint32_t TestClock() {
    return now;
}

bool Near(uint32_t pixel, uint32_t expected) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                     static_cast<int>((expected >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class TransitionDeviceTest : public ::testing::Test {
protected:
    Watchdog watchdog{90000, "transition device test"};
    TestHostWindow host{FrameWidth, FrameHeight};
    FrameSteps steps;
    LayerRecord* oldScene = nullptr;
    LayerRecord* newScene = nullptr;
    int liveBefore = 0;

    void SetUp() override {
        TheTransitionState.Reset();
        TheTransitionState.SetClock(&TestClock);
        SetLayerModule(L"Pellumar");
        InitializeDesplay(host.Window(), 3);
        SetFrameSize(FrameWidth, FrameHeight);
        host.Invoke([] { CreateFrameBuffer(); });
        ASSERT_NE(nullptr, Root()) << "no Direct3D frame buffer";
        ASSERT_NE(nullptr, Device());
        steps.frameWidth = FrameWidth;
        steps.frameHeight = FrameHeight;
        oldScene = Scene(Red);
        newScene = Scene(Blue);
        liveBefore = TheEngineState.layerManager.AllLive();
    }
    void TearDown() override {
        steps.TearDownTransition();
        DestroyLayer(oldScene);
        DestroyLayer(newScene);
        host.Invoke([] { TerminateDesplay(); });
        SetLayerModule(L"");
        TheTransitionState.SetClock(nullptr);
        TheTransitionState.Reset();
    }

    static LayerRecord* Root() { return TheDisplayState.rootLayer; }
    static IDirect3DDevice9* Device() {
        d3d9::ID3d9Manager* manager = TheEngineState.layerManager.DeviceManager();
        return manager ? manager->GetDevice() : nullptr;
    }

    static LayerRecord* Scene(uint32_t colour) {
        LayerRecord* layer = CreateLayer(nullptr, 0, 0, FrameWidth, FrameHeight);
        const RECT whole = {0, 0, FrameWidth, FrameHeight};
        FillRectLayer(layer, &whole, colour);
        return layer;
    }

    // One frame as the loop draws it, the scene drawn whole; the back buffer as it stands
    // when drawing has ended.
    std::vector<uint32_t> Frame(uint32_t time, LayerRecord* scene, bool begin = false,
                                int32_t type = 0) {
        now = time;
        // The draw phase holds RootLayerLock as the loop's does, so that the window's thread
        // answering a lost device waits for it.
        std::vector<uint32_t> pixels;
        {
            LockGuard guard(RootLayerLock);
            BeginDrawFrameBuffer();
            DrawLayer(Root(), scene);
            if (begin) {
                SetTransitionType(type);
                BeginTransition(Duration);
            }
            if (steps.TransitionRequested())
                steps.StepTransition();
            EndDrawFrameBuffer();
            pixels = ReadBack();
            if (steps.SnapshotWanted())
                steps.TakeSnapshot();
        }
        UpdateFrameBuffer();
        return pixels;
    }

    static std::vector<uint32_t> ReadBack() {
        return BackBufferPixels(Device(), FrameWidth, FrameHeight);
    }

    // Shows the old scene for a few frames, then begins the transition on it.
    void Begin(int32_t type) {
        for (int i = 0; i < 3; ++i)
            Frame(0, oldScene);
        Frame(0, oldScene, true, type);
        ASSERT_EQ(0, GetTransitionPhase());
    }

    // The clock's time at which the transition has the phase.
    static uint32_t At(int32_t phase) { return static_cast<uint32_t>(phase) * Duration / 256; }
};

TEST_F(TransitionDeviceTest, CrossFadeBlendsWithinTwoPerChannel) {
    Begin(0);
    for (int32_t phase : {0, 64, 128, 200}) {
        const std::vector<uint32_t> pixels = Frame(At(phase), newScene);
        ASSERT_EQ(static_cast<size_t>(FrameWidth * FrameHeight), pixels.size());
        ASSERT_EQ(phase, GetTransitionPhase());
        const uint32_t alpha = static_cast<uint32_t>(std::min(256 - phase, 255));
        const uint32_t expected = 0xFF000000u | alpha << 16 | (255 - alpha);
        for (int y : {0, FrameHeight / 2, FrameHeight - 1})
            for (int x : {0, FrameWidth / 2, FrameWidth - 1})
                EXPECT_TRUE(Near(pixels[y * FrameWidth + x], expected))
                    << "phase " << phase << " at " << x << "," << y << ": " << std::hex
                    << pixels[y * FrameWidth + x] << " for " << expected;
    }
    const std::vector<uint32_t> last = Frame(Duration + 1, newScene);
    EXPECT_TRUE(Near(last[0], Blue)) << std::hex << last[0];
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
}

class StencilEffects : public TransitionDeviceTest,
                       public ::testing::WithParamInterface<int32_t> {};

struct Probe {
    int x, y;
    uint32_t colour;
};
// Per type: where the old scene stays (inside the bands, outside the strips that have
// opened) and pixels at phase 128 on 320 x 200, worked out by hand. Columns: n = 11, k = 21;
// rows: n = 4, k = 34; edge bands 79 wide (left, right) and 49 high (top, bottom); centre
// bands 158 wide from 81 and 99 high from 50.
struct TypeTable {
    bool oldInside;
    std::vector<Probe> atHalfTime;
};
const TypeTable Types[9] = {
    {},
    // Column 0 open over 0 to 21, column 1 over 32 to 52.
    {false,
     {{5, 100, Blue},
      {20, 100, Blue},
      {21, 100, Red},
      {40, 100, Blue},
      {60, 100, Red},
      {315, 100, Red}}},
    // From the right: column 0 open over 299 to 320, column 1 over 268 to 288.
    {false, {{315, 100, Blue}, {299, 100, Blue}, {298, 100, Red}, {280, 100, Blue}, {5, 100, Red}}},
    // Row 0 open over 0 to 34, row 1 over 64 to 97, row 2 over 128 to 160, row 3 over 192 to
    // the frame's end.
    {false,
     {{100, 10, Blue},
      {100, 33, Blue},
      {100, 34, Red},
      {100, 70, Blue},
      {100, 190, Red},
      {100, 195, Blue}}},
    // From the bottom: row 0 open over 166 to 200, row 1 over 103 to 136.
    {false,
     {{100, 190, Blue}, {100, 166, Blue}, {100, 165, Red}, {100, 120, Blue}, {100, 10, Red}}},
    {true,
     {{10, 100, Red},
      {78, 100, Red},
      {79, 100, Blue},
      {160, 100, Blue},
      {241, 100, Red},
      {310, 100, Red}}},
    {true,
     {{100, 10, Red},
      {100, 48, Red},
      {100, 49, Blue},
      {100, 100, Blue},
      {100, 151, Red},
      {100, 190, Red}}},
    {true,
     {{10, 100, Blue},
      {80, 100, Blue},
      {81, 100, Red},
      {160, 100, Red},
      {238, 100, Red},
      {239, 100, Blue}}},
    {true,
     {{100, 10, Blue},
      {100, 49, Blue},
      {100, 50, Red},
      {100, 100, Red},
      {100, 148, Red},
      {100, 149, Blue}}},
};

// Every pixel is the old scene or the new one, split exactly at the shape's edges; the mask
// is made once for the whole transition and goes with it.
TEST_P(StencilEffects, ShapeSplitsTheScenesExactly) {
    const int32_t type = GetParam();
    Begin(type);
    const bool oldInside = Types[type].oldInside;
    int madeDuring = -1;
    for (int32_t phase : {0, 29, 128, 201, 254}) {
        const std::vector<uint32_t> pixels = Frame(At(phase), newScene);
        ASSERT_EQ(static_cast<size_t>(FrameWidth * FrameHeight), pixels.size());
        ASSERT_EQ(phase, GetTransitionPhase());
        std::vector<RECT> shape;
        TransitionShapeRects(type, FrameWidth, FrameHeight, phase, 0, 0, shape);
        std::vector<bool> inside(FrameWidth * FrameHeight, false);
        for (const RECT& r : shape)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    inside[y * FrameWidth + x] = true;
        int wrong = 0;
        for (int i = 0; i < FrameWidth * FrameHeight; ++i) {
            const uint32_t expected = inside[i] == oldInside ? Red : Blue;
            if (!Near(pixels[i], expected) && wrong++ < 5) {
                ADD_FAILURE() << "type " << type << " phase " << phase << " at " << i % FrameWidth
                              << "," << i / FrameWidth << ": " << std::hex << pixels[i] << " for "
                              << expected;
            }
        }
        EXPECT_EQ(0, wrong) << "type " << type << " phase " << phase;
        if (phase == 128) {
            for (const Probe& p : Types[type].atHalfTime) {
                const uint32_t pixel = pixels[p.y * FrameWidth + p.x];
                EXPECT_TRUE(Near(pixel, p.colour))
                    << "type " << type << " at " << p.x << "," << p.y << ": " << std::hex << pixel;
            }
        }
        // Snapshot and mask are made by the first frames; none after.
        const int made = TheEngineState.layerManager.AllTotal();
        if (madeDuring >= 0) {
            EXPECT_EQ(madeDuring, made) << "a layer made in the frame of phase " << phase;
        }
        madeDuring = made;
    }
    // From phase 255 on the new scene shows whole.
    const std::vector<uint32_t> late = Frame(At(255), newScene);
    ASSERT_FALSE(late.empty());
    EXPECT_TRUE(Near(late[FrameHeight / 2 * FrameWidth + FrameWidth / 2], Blue));
    Frame(Duration + 1, newScene);
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
}

INSTANTIATE_TEST_SUITE_P(Types, StencilEffects, ::testing::Range(1, 9));

std::mutex errorsMutex;
std::vector<std::wstring> errors;
int BRACKWEN_CALL CatchError(const wchar_t* source, const wchar_t* message) {
    std::lock_guard<std::mutex> lock(errorsMutex);
    errors.push_back(std::wstring(source ? source : L"") + L":" + (message ? message : L""));
    return 0;
}

// A window-mode switch resets the device in the middle of a stencil transition: its layers
// give their device resources up and take them back, and the effect goes on as before.
TEST_F(TransitionDeviceTest, ModeSwitchDuringATransitionKeepsTheEffect) {
    Begin(3);
    Frame(At(64), newScene);
    errors.clear();
    const ErrorCatcher previous = SetErrorCatcher(&CatchError);
    for (int mode : {1, 0}) {
        SetWindowMode(mode);
        host.Invoke([] { NotifyFrameBuffer(); });
        EXPECT_EQ(mode, GetWindowMode());
        for (int i = 0; i < 3; ++i)
            Frame(At(64), newScene);
    }
    SetErrorCatcher(previous);
    for (const std::wstring& error : errors)
        EXPECT_EQ(std::wstring::npos, error.find(L"FrameBufferDirect3D")) << "reset failed";
    const std::vector<uint32_t> pixels = Frame(At(128), newScene);
    ASSERT_EQ(static_cast<size_t>(FrameWidth * FrameHeight), pixels.size());
    // Rows open from the top: at phase 128 of a 200-pixel frame, 4 rows with k = 33.
    std::vector<RECT> shape;
    TransitionShapeRects(3, FrameWidth, FrameHeight, 128, 0, 0, shape);
    ASSERT_FALSE(shape.empty());
    const RECT& first = shape.front();
    EXPECT_TRUE(Near(pixels[(first.bottom - 1) * FrameWidth + 5], Blue))
        << std::hex << pixels[(first.bottom - 1) * FrameWidth + 5];
    EXPECT_TRUE(Near(pixels[first.bottom * FrameWidth + 5], Red))
        << std::hex << pixels[first.bottom * FrameWidth + 5];
    Frame(Duration + 1, newScene);
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
}

} // namespace
