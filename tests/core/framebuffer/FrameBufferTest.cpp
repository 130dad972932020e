// The frame buffer's full-screen layout, window styles and mode switch, on a desktop of the
// test's own making (the virtual display has one mode and cannot switch).
#include "BrackwenDisplay.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "framebuffer/DisplayEnvironment.h"
#include "framebuffer/FrameBufferGDI.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// The two RECT operators stand outside the unnamed namespace because gtest looks them up through
// the argument's type, and RECT belongs to the global namespace.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// What the fake callbacks report and record. A test alters the size, depth or mode list between
// switches, and the next call into the environment sees it.
struct FakeDesktop {
    int depth = 32, width = 1920, height = 1200;
    std::vector<DEVMODEW> modes;
    // One request to change the display. Without a mode (a null pointer, which asks Windows for
    // the settings in the registry) the last three numbers are 0.
    struct Change {
        bool withMode;
        DWORD flags;
        DWORD width, frequency, bits;
    };
    std::vector<Change> changes;
};
// Global because the callbacks below capture nothing and can reach no fixture member; SetUp puts a
// fresh one here for each test.
FakeDesktop desktop;

DEVMODEW Mode(DWORD w, DWORD h, DWORD bits, DWORD frequency) {
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = w;
    mode.dmPelsHeight = h;
    mode.dmBitsPerPel = bits;
    mode.dmDisplayFrequency = frequency;
    return mode;
}

const DisplayEnvironment FakeEnvironment = {
    [](HWND, int& depth, int& width, int& height) {
        depth = desktop.depth;
        width = desktop.width;
        height = desktop.height;
    },
    [](DWORD index, DEVMODEW* mode) -> BOOL {
        // Answers FALSE past the last mode, as EnumDisplaySettings does, which is what ends a
        // search through the list.
        if (index >= desktop.modes.size())
            return FALSE;
        *mode = desktop.modes[index];
        return TRUE;
    },
    [](DEVMODEW* mode, DWORD flags) -> LONG {
        // The fields are copied out, so a test can look at them after the caller's DEVMODEW is
        // gone.
        desktop.changes.push_back({mode != nullptr, flags, mode ? mode->dmPelsWidth : 0,
                                   mode ? mode->dmDisplayFrequency : 0,
                                   mode ? mode->dmBitsPerPel : 0});
        return DISP_CHANGE_SUCCESSFUL;
    },
    [](int index) { return index == SM_CXSCREEN ? desktop.width : desktop.height; },
    [](HWND, int& width, int& height) {
        width = desktop.width;
        height = desktop.height;
    }};

// Fills the frame buffer by hand as a windowed 1280 x 720 one, so layout and switching can be
// tested without creating it through the public calls.
class FrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = FakeDesktop();
        // The order matters: a 16-bit mode of the desktop's size comes before the 32-bit ones, and
        // 60 Hz before 75. A search by size alone would stop at the wrong entry.
        desktop.modes = {Mode(800, 600, 32, 60), Mode(1920, 1200, 16, 60), Mode(1920, 1200, 32, 60),
                         Mode(1920, 1200, 32, 75)};
        SetDisplayEnvironment(&FakeEnvironment);
        frameBuffer.window = host.Window();
        frameBuffer.clientWidth = 1280;
        frameBuffer.clientHeight = 720;
        frameBuffer.frameRect = {0, 0, 1280, 720};
        frameBuffer.windowMode = 0;
        frameBuffer.enlargeMode = 1;
        // -1 stands for no request; SwitchWindowMode refuses it.
        TheDisplayState.requestedWindowMode = -1;
    }
    void TearDown() override {
        // The environment and the request outlive the fixture, so neither may be left for the next
        // test.
        SetDisplayEnvironment(nullptr);
        TheDisplayState.requestedWindowMode = -1;
    }
    // The request travels through TheDisplayState, and the switch itself runs on the window's
    // thread. A failed assertion leaves only this helper: the calling test goes on.
    void SwitchTo(int mode) {
        TheDisplayState.requestedWindowMode = mode;
        bool switched = false;
        host.Invoke([&] { switched = frameBuffer.SwitchWindowMode(); });
        ASSERT_TRUE(switched);
    }
    RECT WindowRect() {
        RECT r;
        GetWindowRect(host.Window(), &r);
        return r;
    }

    // Declared first, so it is built before the window and destroyed after it, and a hang in
    // either is timed too. The frame buffer goes before the window it points to.
    Watchdog watchdog{30000, "frame buffer test"};
    TestHostWindow host;
    FrameBufferGDI frameBuffer;
};

TEST_F(FrameBufferTest, FullScreenTakesTheFirstModeOfTheDesktop) {
    frameBuffer.windowMode = 1;
    ASSERT_TRUE(frameBuffer.UpdateLayout(false));
    EXPECT_EQ((RECT{0, 0, 1920, 1200}), frameBuffer.clientRect);
    // 1920 / 1280 is 1.5, so the frame becomes 1920 x 1080, and the 120 rows left over are split
    // into 60 above and 60 below.
    EXPECT_EQ((RECT{0, 60, 1920, 1140}), frameBuffer.mappedRect);
    EXPECT_TRUE(frameBuffer.displaySettingsFound);
    EXPECT_EQ(60u, frameBuffer.displaySettings.dmDisplayFrequency);
    EXPECT_EQ(32, frameBuffer.desktopDepth);
}

struct ModeChoice {
    // Only the label of the case in failure messages; the desktop itself is set from depth and
    // modes.
    const char* desktop;
    int depth;
    std::vector<DEVMODEW> modes;
    bool found;
    // The mode applied.
    DWORD bits, frequency;
};

// Full screen takes the first mode of the desktop's size and colour depth, whatever its rate,
// and the switch applies that one.
TEST_F(FrameBufferTest, FullScreenChoosesTheModeByDepthAsWellAsSize) {
    const std::vector<DEVMODEW> modes = {Mode(1920, 1200, 16, 85), Mode(1920, 1200, 32, 60),
                                         Mode(1920, 1200, 32, 75), Mode(1920, 1200, 16, 60)};
    const ModeChoice cases[] = {
        {"32-bit after a 16-bit mode", 32, modes, true, 32, 60},
        {"16-bit before the 32-bit ones", 16, modes, true, 16, 85},
        {"no mode of that depth", 24, modes, false, 0, 0},
        {"only other sizes of that depth",
         32,
         {Mode(1920, 1200, 16, 60), Mode(1920, 1080, 32, 60), Mode(1600, 1200, 32, 60)},
         false,
         0,
         0},
    };
    for (const ModeChoice& c : cases) {
        SCOPED_TRACE(c.desktop);
        desktop.depth = c.depth;
        desktop.modes = c.modes;
        // Drops the change recorded by the previous round's return to windowed mode, so that index
        // 0 is this round's switch.
        desktop.changes.clear();
        SwitchTo(1);
        EXPECT_EQ(c.found, frameBuffer.displaySettingsFound);
        EXPECT_EQ(c.depth, frameBuffer.desktopDepth);
        // Without a mode of its own the display is left as it is.
        ASSERT_EQ(c.found ? 1u : 0u, desktop.changes.size());
        if (c.found) {
            EXPECT_TRUE(desktop.changes[0].withMode);
            EXPECT_EQ(c.bits, desktop.changes[0].bits);
            EXPECT_EQ(c.frequency, desktop.changes[0].frequency);
            EXPECT_EQ(1920u, frameBuffer.displaySettings.dmPelsWidth);
            EXPECT_EQ(1200u, frameBuffer.displaySettings.dmPelsHeight);
        }
        // Back to windowed, or the next round's request would equal the current mode and be
        // refused.
        SwitchTo(0);
    }
}

struct EnlargeCase {
    int mode;
    RECT mapped;
};

// Borrows the fixture's window and fake desktop only; the frame buffer tested is the one
// CreateFrameBuffer makes.
class EnlargeBeforeCreationTest : public FrameBufferTest,
                                  public ::testing::WithParamInterface<EnlargeCase> {};

// The enlarge mode asked for before the frame buffer exists is the one it is made with: a
// 1280 x 720 client full screen on the 1920 x 1200 desktop.
TEST_P(EnlargeBeforeCreationTest, IsKeptAndPlacesTheFrame) {
    // The settings come after InitializeDesplay and before CreateFrameBuffer, which is the order
    // under test.
    ASSERT_EQ(1, InitializeDesplay(host.Window(), 1));
    SetEnlargeMode(GetParam().mode);
    SetWindowMode(1);
    SetFrameSize(1280, 720);
    int created = 0;
    host.Invoke([&] { created = CreateFrameBuffer(); });
    ASSERT_EQ(1, created);
    EXPECT_EQ(GetParam().mode, GetEnlargeMode());
    RECT mapped = {};
    GetMappedFrameRect(&mapped);
    EXPECT_EQ(GetParam().mapped, mapped);
    TerminateDesplay();
}

// Mode 0 keeps the size and centres it: (1920 - 1280) / 2 = 320 and (1200 - 720) / 2 = 240. Mode 2
// fills the height: 1280 * 1200 / 720 = 2133 is 213 too wide, so 106 hang over on either side.
// Mode 3 ignores the proportions.
INSTANTIATE_TEST_SUITE_P(Modes, EnlargeBeforeCreationTest,
                         ::testing::Values(EnlargeCase{0, {320, 240, 1600, 960}},
                                           EnlargeCase{1, {0, 60, 1920, 1140}},
                                           EnlargeCase{2, {-106, 0, 2026, 1200}},
                                           EnlargeCase{3, {0, 0, 1920, 1200}}));

TEST_F(FrameBufferTest, SwitchesStylesLayoutAndDisplaySettings) {
    SwitchTo(1);
    const LONG style = GetWindowLongW(host.Window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongW(host.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ((RECT{0, 0, 1920, 1200}), WindowRect());
    ASSERT_EQ(1u, desktop.changes.size());
    EXPECT_TRUE(desktop.changes[0].withMode);
    EXPECT_EQ(static_cast<DWORD>(CDS_FULLSCREEN), desktop.changes[0].flags);
    EXPECT_EQ(1920u, desktop.changes[0].width);
    EXPECT_TRUE(frameBuffer.repaint);

    SwitchTo(0);
    const LONG windowed = GetWindowLongW(host.Window(), GWL_STYLE);
    EXPECT_FALSE(windowed & WS_POPUP);
    EXPECT_EQ(static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              windowed & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_FALSE(GetWindowLongW(host.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_EQ(2u, desktop.changes.size());
    EXPECT_FALSE(desktop.changes[1].withMode);
    // No mode and no flags is how ChangeDisplaySettings ends a temporary full-screen mode.
    EXPECT_EQ(0u, desktop.changes[1].flags);
    EXPECT_EQ((RECT{0, 0, 1280, 720}), frameBuffer.mappedRect);
    // AdjustWindowRectEx moves left and top below zero to make room for the frame, so only
    // differences of the edges give the outer size.
    RECT outer = {0, 0, 1280, 720};
    AdjustWindowRectEx(&outer, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0);
    const RECT placed = WindowRect();
    EXPECT_EQ(outer.right - outer.left, placed.right - placed.left);
    EXPECT_EQ((1920 - (outer.right - outer.left)) / 2, placed.left);
}

// The first round trip leaves a 1920 x 1200 mode in displaySettings. The desktop then becomes 1366
// x 768, a size no listed mode has, and the old mode must not be used for it.
TEST_F(FrameBufferTest, WithoutAMatchingModeNothingStaleIsApplied) {
    SwitchTo(1);
    SwitchTo(0);
    // Leaves only the changes made after the desktop's size changed to be judged below.
    desktop.changes.clear();
    desktop.width = 1366;
    desktop.height = 768;
    const RECT mappedBefore = frameBuffer.mappedRect;
    // The switch still succeeds without a mode; only the layout and the display stay as they were.
    SwitchTo(1);
    EXPECT_FALSE(frameBuffer.displaySettingsFound);
    EXPECT_EQ(mappedBefore, frameBuffer.mappedRect);
    for (const auto& change : desktop.changes)
        EXPECT_FALSE(change.withMode) << "a mode of another desktop was applied";
    const RECT placed = WindowRect();
    EXPECT_EQ((RECT{0, 0, 1280, 720}), placed);
}

TEST_F(FrameBufferTest, RefusesSwitchesThatHaveNothingToDo) {
    // Preset to true, so that each false below must come from a call.
    bool results[3] = {true, true, true};
    host.Invoke([&] {
        // Three reasons to refuse: the mode asked for is the current one, nothing is asked for, or
        // there is no window.
        TheDisplayState.requestedWindowMode = 0;
        results[0] = frameBuffer.SwitchWindowMode();
        TheDisplayState.requestedWindowMode = -1;
        results[1] = frameBuffer.SwitchWindowMode();
        TheDisplayState.requestedWindowMode = 1;
        frameBuffer.window = nullptr;
        results[2] = frameBuffer.SwitchWindowMode();
        // Restored within the same call, so the frame buffer has its window again before the
        // test's own thread goes on.
        frameBuffer.window = host.Window();
    });
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
    // An early return must not leave the lock held; -1 is the owner when no thread has it.
    EXPECT_EQ(-1, frameBuffer.Lock().Owner());
    EXPECT_TRUE(desktop.changes.empty());
}

// Mode 2 is neither windowed (0) nor full screen (1): each step must return false and leave the
// style and layout untouched.
TEST_F(FrameBufferTest, OtherModesChangeNothing) {
    const LONG style = GetWindowLongW(host.Window(), GWL_STYLE);
    EXPECT_FALSE(frameBuffer.ApplyWindowStyle(2));
    EXPECT_EQ(style, GetWindowLongW(host.Window(), GWL_STYLE));
    frameBuffer.windowMode = 2;
    const RECT mapped = frameBuffer.mappedRect;
    EXPECT_FALSE(frameBuffer.UpdateLayout(true));
    EXPECT_EQ(mapped, frameBuffer.mappedRect);
    EXPECT_FALSE(frameBuffer.BeginWindowModeChange());
    EXPECT_FALSE(frameBuffer.EndWindowModeChange());
}

} // namespace
