// The GDI frame buffer presenting real layers into a real window.
#include "BrackwenDisplay.h"
#include "threading/RecursiveLock.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "framebuffer/DisplayEnvironment.h"
#include "framebuffer/FrameBuffer.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"

#include "ClientPixels.h"
#include "SmallDesktop.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

constexpr int Width = 320;
constexpr int Height = 200;

uint32_t Pattern(int x, int y) {
    return 0xFF000000u | (static_cast<uint32_t>(x * 7 & 0xFF) << 16) |
           (static_cast<uint32_t>(y * 5 & 0xFF) << 8) | static_cast<uint32_t>((x + y) & 0xFF);
}

uint32_t** Rows(LayerRecord* layer) {
    return reinterpret_cast<uint32_t**>(LayerInvoke(layer, LAYER_COMMAND_GET_LINE_BUFFER));
}

void Paint(LayerRecord* layer) {
    uint32_t** rows = Rows(layer);
    ASSERT_NE(rows, nullptr);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            rows[y][x] = Pattern(x, y);
}

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, InitializeDesplay(host.Window(), 1));
        SetWindowMode(0);
        SetEnlargeMode(1);
        SetFrameSize(Width, Height);
        ASSERT_EQ(1, CreateFrameBuffer());
        root = TheDisplayState.rootLayer;
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(Width, LayerGetWidth(root));
        ASSERT_EQ(Height, LayerGetHeight(root));
    }
    void TearDown() override {
        SetDisplayEnvironment(nullptr);
        TerminateDesplay();
        EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
    }
    Watchdog watchdog{30000, "present test"};
    TestHostWindow host{Width, Height};
    LayerRecord* root = nullptr;
};

TEST_F(PresentTest, WindowShowsTheRootLayersPixels) {
    Paint(root);
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    ASSERT_EQ(1, UpdateFrameBuffer());
    const std::vector<uint32_t> shown = ReadClient(host.Window(), Width, Height);
    int wrong = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if ((shown[y * Width + x] & 0xFFFFFF) != (Pattern(x, y) & 0xFFFFFF) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                              << shown[y * Width + x] << " instead of " << Pattern(x, y);
    EXPECT_EQ(0, wrong);
}

// The window's thread waits for the lock in NotifyFrameBuffer while the frame thread
// presents under it: the present must not need the window's thread.
TEST_F(PresentTest, PresentUnderTheLockWhileTheWindowWaitsForIt) {
    RootLayerLock.Enter();
    const int before = host.NotifyCount();
    PostMessageW(host.Window(), WM_USER, 0, 0);
    Sleep(100); // the window's thread is now blocked on the lock
    EXPECT_EQ(1, BeginDrawFrameBuffer());
    EXPECT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(1, UpdateFrameBuffer());
    RootLayerLock.Leave();
    const DWORD start = GetTickCount();
    while (host.NotifyCount() == before && GetTickCount() - start < 5000)
        Sleep(1);
    EXPECT_EQ(before + 1, host.NotifyCount());
}

// A root whose context the script holds cannot be shown this frame, which is no failure:
// the program is not asked to mend anything.
TEST_F(PresentTest, APresentWhileTheRootsContextIsHeldSucceeds) {
    Paint(root);
    HDC held = reinterpret_cast<HDC>(LayerInvoke(root, LAYER_COMMAND_GET_DC));
    ASSERT_NE(nullptr, held);
    HDC client = GetDC(host.Window());
    const RECT all = {0, 0, Width, Height};
    FillRect(client, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(host.Window(), client);
    const int before = host.NotifyCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, UpdateFrameBuffer());
    const std::vector<uint32_t> shown = ReadClient(host.Window(), Width, Height);
    EXPECT_NE(Pattern(10, 10) & 0xFFFFFF, shown[10 * Width + 10] & 0xFFFFFF) << "not shown";
    // Work posted behind whatever the presents posted: by its turn they were all handled.
    HANDLE handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const std::function<void()> mark = [&] { SetEvent(handled); };
    PostMessageW(host.Window(), WM_APP + 1, 0, reinterpret_cast<LPARAM>(&mark));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handled, 5000));
    CloseHandle(handled);
    EXPECT_EQ(before, host.NotifyCount()) << "no WM_USER was posted";
    LayerInvoke(root, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(held));
}

// What a present painted needs no WM_PAINT of its own: a present made a while after the window
// was invalidated leaves it valid. The window's thread waits meanwhile (for the lock), so
// that its own WM_PAINT does not validate the window first.
TEST_F(PresentTest, APresentValidatesWhatItPainted) {
    ASSERT_EQ(1, UpdateFrameBuffer());
    RootLayerLock.Enter();
    PostMessageW(host.Window(), WM_USER, 0, 0);
    Sleep(100);
    InvalidateRect(host.Window(), nullptr, FALSE);
    ASSERT_TRUE(GetUpdateRect(host.Window(), nullptr, FALSE));
    Sleep(50);
    EXPECT_EQ(1, UpdateFrameBuffer());
    EXPECT_FALSE(GetUpdateRect(host.Window(), nullptr, FALSE));
    RootLayerLock.Leave();
}

// Nothing may keep pointing at the layers of a released frame buffer, and the border layer
// goes before the frame buffer that made it.
TEST_F(PresentTest, ReleaseDestroysAndForgetsTheRootAndBorderLayers) {
    ASSERT_NE(nullptr, TheDisplayState.borderLayer.load());
    EXPECT_EQ(2, TheEngineState.layerManager.DefaultLive());
    EXPECT_EQ(1, ReleaseFrameBuffer());
    EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
    EXPECT_EQ(nullptr, TheDisplayState.borderLayer.load());
    EXPECT_EQ(0, TheEngineState.layerManager.DefaultLive());
    EXPECT_EQ(0, EndDrawFrameBuffer());
    EXPECT_EQ(0, UpdateFrameBuffer());
    // A new frame buffer gets fresh layers.
    ASSERT_EQ(1, CreateFrameBuffer());
    EXPECT_NE(nullptr, TheDisplayState.rootLayer.load());
    EXPECT_EQ(2, TheEngineState.layerManager.DefaultLive());
}

struct ScreenCase {
    int width, height;
};

int screenWidth = 0, screenHeight = 0;
const DisplayEnvironment SizedScreen = {
    [](HWND, int& depth, int& width, int& height) {
        depth = 32;
        width = screenWidth;
        height = screenHeight;
    },
    [](DWORD, DEVMODEW*) -> BOOL { return FALSE; },
    [](DEVMODEW*, DWORD) -> LONG { return DISP_CHANGE_SUCCESSFUL; },
    [](int index) { return index == SM_CXSCREEN ? screenWidth : screenHeight; },
    [](HWND, int& width, int& height) {
        width = screenWidth;
        height = screenHeight;
    }};

class PresentedBandsTest : public PresentTest, public ::testing::WithParamInterface<ScreenCase> {};

// The bands lie around the frame; on a screen smaller than the frame in either direction
// they must not be drawn over it.
TEST_P(PresentedBandsTest, NeverCoverTheFrame) {
    screenWidth = GetParam().width;
    screenHeight = GetParam().height;
    SetDisplayEnvironment(&SizedScreen);
    Paint(root);
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    uint32_t** rows = Rows(root);
    int wrong = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            wrong += rows[y][x] != Pattern(x, y);
    EXPECT_EQ(0, wrong);
}

INSTANTIATE_TEST_SUITE_P(Screens, PresentedBandsTest,
                         ::testing::Values(ScreenCase{1920, 1080}, ScreenCase{Width, Height},
                                           ScreenCase{200, 100}, ScreenCase{400, 120},
                                           ScreenCase{100, 300}));

} // namespace

namespace {

void FillClient(HWND window, COLORREF colour) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all = {0, 0, 640, 480};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

// On SmallDesktop, full screen with EnlargeFit maps the 320 x 200 frame onto (0, 40, 640, 440),
// bands of 40 above and below.
TEST_F(PresentTest, FullScreenStretchesTheFrameAndPaintsTheMarginsTwice) {
    SetDisplayEnvironment(&SmallDesktop);
    SetWindowMode(1);
    host.Invoke([] { NotifyFrameBuffer(); });
    ASSERT_EQ(1, GetWindowMode());
    RECT mapped = {};
    GetMappedFrameRect(&mapped);
    ASSERT_EQ(40, mapped.top);
    ASSERT_EQ(440, mapped.bottom);
    Paint(root);
    constexpr uint32_t White = 0xFFFFFF, DarkGray = 0x404040;
    for (int present = 1; present <= 3; ++present) {
        FillClient(host.Window(), RGB(255, 255, 255));
        ASSERT_EQ(1, UpdateFrameBuffer());
        const std::vector<uint32_t> shown = ReadClient(host.Window(), 640, 480);
        const uint32_t margin = present < 3 ? DarkGray : White;
        EXPECT_EQ(margin, shown[10 * 640 + 100] & 0xFFFFFF) << "present " << present;
        EXPECT_EQ(margin, shown[470 * 640 + 600] & 0xFFFFFF) << "present " << present;
        int wrong = 0;
        for (int y = 0; y < Height; y += 7)
            for (int x = 0; x < Width; x += 5)
                wrong +=
                    (shown[(40 + 2 * y) * 640 + 2 * x] & 0xFFFFFF) != (Pattern(x, y) & 0xFFFFFF);
        EXPECT_EQ(0, wrong) << "present " << present;
    }
    SetWindowMode(0);
    host.Invoke([] { NotifyFrameBuffer(); });
    EXPECT_EQ(0, GetWindowMode());
}

} // namespace
