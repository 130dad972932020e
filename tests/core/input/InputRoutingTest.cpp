// Input from the program's window reaching the script in frame coordinates, on the
// window's thread. The frame buffer maps a 1280 x 720 client area onto a 640 x 360 frame.
#include "BrackwenDisplay.h"
#include "BrackwenInput.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "framebuffer/FrameBufferGDI.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Sends mouse, key and close input to the host window's thread and checks which calls the
// recording script received. SetUp clears the recordings, chooses the modules and installs a frame
// buffer that only maps coordinates. Start creates the scripter on the window's thread, and is a
// separate step so that a test can choose another module first. TearDown ends the scripter on that
// same thread, before the display.
class InputRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        recording::Reset();
        SetScripterModule(L"RecordingScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        SetMaxFPS(100);
        InitializeDesplay(host.Window(), 1);
        TheDisplayState.frameBuffer = MappingOnly(host.Window());
    }
    // The mapping alone, without layers: the window's client area at twice the frame.
    static FrameBuffer* MappingOnly(HWND window) {
        auto* frameBuffer = new FrameBufferGDI;
        frameBuffer->window = window;
        frameBuffer->windowMode = 0;
        // Both coordinates are halved: client point (200, 100) becomes frame point (100, 50).
        frameBuffer->mappedRect = {0, 0, 1280, 720};
        frameBuffer->frameRect = {0, 0, 640, 360};
        return frameBuffer;
    }
    void TearDown() override {
        host.Invoke([] { TerminateScripter(); });
        TerminateDesplay();
    }
    void Start() {
        int result = 0;
        // The lambda writes to a local by reference, so this relies on Invoke finishing the call
        // before it returns.
        host.Invoke([&] { result = InitializeScripter(0); });
        ASSERT_EQ(1, result);
    }
    static void SetKeys(const std::vector<int>& down) {
        // SetKeyboardState changes the table of the calling thread only, so this has to run inside
        // Invoke to be seen by input handled there. The high bit marks a key as held, and keys not
        // listed are up.
        BYTE keys[256] = {};
        for (int key : down)
            keys[key] = 0x80;
        SetKeyboardState(keys);
    }

    // Declared before the host, so it is constructed first and destroyed last and also covers the
    // window's creation and end.
    Watchdog watchdog{30000, "input routing test"};
    TestHostWindow host;
};

TEST_F(InputRoutingTest, MouseMessagesReachTheScriptInFrameCoordinates) {
    Start();
    PostMessageW(host.Window(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(200, 100));
    PostMessageW(host.Window(), WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(1000, 700));
    PostMessageW(host.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    // Posted messages are handled in order, so once the wheel call is recorded both button calls
    // are too.
    ASSERT_TRUE(recording::WaitFor("script", "OnMouseWheel"));
    const auto down = recording::Calls("script", "OnMouseDown");
    ASSERT_EQ(1u, down.size());
    EXPECT_EQ(MK_LBUTTON | MK_SHIFT, down[0].a);
    EXPECT_EQ(100, down[0].b);
    EXPECT_EQ(50, down[0].c);
    EXPECT_EQ(host.ThreadId(), down[0].thread);
    const auto up = recording::Calls("script", "OnMouseUp");
    ASSERT_EQ(1u, up.size());
    EXPECT_EQ(500, up[0].b);
    EXPECT_EQ(350, up[0].c);
    EXPECT_EQ(-120, recording::Calls("script", "OnMouseWheel")[0].a);
}

// The keys in down are held while the export runs, and flags is the MK_ mask expected as the first
// argument of OnMouseDown.
struct ModifierCase {
    int key;
    std::vector<int> down;
    bool keyDown;
    intptr_t flags;
};

class ModifierTest : public InputRoutingTest, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(ModifierTest, ShiftAndCtrlReportAMouseDownAtTheLastPosition) {
    Start();
    const ModifierCase c = GetParam();
    int result = 0;
    host.Invoke([&] {
        // The move comes first because the key exports take no position: client (300, 200) is kept
        // and reported as (150, 100).
        MouseMove(300, 200);
        SetKeys(c.down);
        result = c.keyDown ? KeyDown(c.key) : KeyUp(c.key);
    });
    EXPECT_EQ(1, result);
    const auto calls = recording::Calls();
    // Other recorded calls, such as moves, are left out so that the count and the order concern
    // the key alone.
    std::vector<RecordedCall> keyCalls;
    for (const RecordedCall& call : calls)
        if (call.call == "OnMouseDown" || call.call == "OnKeyDown" || call.call == "OnKeyUp")
            keyCalls.push_back(call);
    ASSERT_EQ(2u, keyCalls.size());
    EXPECT_EQ("OnMouseDown", keyCalls[0].call);
    EXPECT_EQ(c.flags, keyCalls[0].a);
    EXPECT_EQ(150, keyCalls[0].b);
    EXPECT_EQ(100, keyCalls[0].c);
    EXPECT_EQ(c.keyDown ? "OnKeyDown" : "OnKeyUp", keyCalls[1].call);
    EXPECT_EQ(c.key, keyCalls[1].a);
}

// The mask is the sum of what is held: Shift 0x4 and the left button 0x1 give 0x5. Releasing Ctrl
// with nothing held gives 0 but is still reported as a mouse down.
INSTANTIATE_TEST_SUITE_P(
    Keys, ModifierTest,
    ::testing::Values(ModifierCase{VK_CONTROL, {VK_CONTROL}, true, 0x8},
                      ModifierCase{VK_CONTROL, {}, false, 0x0},
                      ModifierCase{VK_SHIFT, {VK_SHIFT, VK_LBUTTON}, true, 0x5},
                      ModifierCase{VK_SHIFT,
                                   {VK_SHIFT, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2},
                                   true,
                                   0x4 | 0x2 | 0x10 | 0x20 | 0x40}));

TEST_F(InputRoutingTest, OtherKeysReachOnlyTheirHandler) {
    Start();
    host.Invoke([] {
        KeyDown('A');
        KeyUp('A');
    });
    EXPECT_TRUE(recording::Calls("script", "OnMouseDown").empty());
    EXPECT_EQ('A', recording::Calls("script", "OnKeyDown")[0].a);
    EXPECT_EQ('A', recording::Calls("script", "OnKeyUp")[0].a);
}

TEST_F(InputRoutingTest, CloseRequestOnlyReachesOnExit) {
    Start();
    PostMessageW(host.Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(recording::WaitFor("script", "OnExit"));
    EXPECT_TRUE(IsWindow(host.Window()));
    // A short wait for something that must not happen: the close request must not destroy the
    // window.
    EXPECT_FALSE(recording::WaitFor("host", "WM_DESTROY", 50));
}

TEST_F(InputRoutingTest, MissingHandlersReturnZeroButKeepThePosition) {
    SetScripterModule(L"NoHandlersScript.dll");
    Start();
    int results = -1;
    host.Invoke([&] {
        // Starting from -1, the sum is 0 only if the lambda ran.
        results = MouseDown(1, 9, 9) + MouseUp(1, 9, 9) + MouseMove(8, 8) + MouseWheel(1) +
                  KeyDown('A') + KeyUp('A') + Exit();
    });
    EXPECT_EQ(0, results);
    EXPECT_TRUE(recording::Calls("script", "OnMouseDown").empty());

    // The position kept from the move is where a later Shift is reported, with a script
    // that has the handler; all on the window's thread at once, so that no move of the
    // virtual pointer comes in between.
    host.Invoke([&] {
        MouseMove(2, 4);
        TerminateScripter();
        SetScripterModule(L"RecordingScript.dll");
        TheDisplayState.frameBuffer = MappingOnly(host.Window());
        // Leaving early keeps results at the 0 from above, so the check for 1 below fails.
        if (InitializeScripter(0) != 1)
            return;
        SetKeys({VK_SHIFT});
        results = KeyDown(VK_SHIFT);
    });
    EXPECT_EQ(1, results);
    const auto down = recording::Calls("script", "OnMouseDown");
    ASSERT_EQ(1u, down.size());
    EXPECT_EQ(MK_SHIFT, down[0].a);
    // The move to client (2, 4) was made under the first script, so (1, 2) shows that the position
    // outlives TerminateScripter.
    EXPECT_EQ(1, down[0].b);
    EXPECT_EQ(2, down[0].c);
}

// Uses no fixture, so nothing here creates a scripter. Shift and Ctrl are the keys tried because
// they would also report a mouse down.
TEST(InputWithoutScriptTest, EveryExportReturnsZero) {
    EXPECT_EQ(0, MouseDown(1, 1, 1));
    EXPECT_EQ(0, MouseUp(1, 1, 1));
    EXPECT_EQ(0, MouseMove(1, 1));
    EXPECT_EQ(0, MouseWheel(1));
    EXPECT_EQ(0, KeyDown(VK_SHIFT));
    EXPECT_EQ(0, KeyUp(VK_CONTROL));
    EXPECT_EQ(0, Exit());
}

} // namespace
