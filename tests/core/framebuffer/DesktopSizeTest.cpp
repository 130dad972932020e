// The desktop size behind the frame's bands is asked once and again only after it can have
// changed: a display change sent to the window, the program's NotifyFrameBuffer, the engine's
// own mode switch.
#include "BrackwenDisplay.h"
#include "TestHost.h"
#include "framebuffer/DisplayEnvironment.h"

#include <gtest/gtest.h>

namespace {

int queries = 0;
// The test changes the width in mid-run, so later answers differ from the one the frame buffer has
// already taken.
int desktopWidth = 800, desktopHeight = 600;

const DisplayEnvironment CountingDesktop = {
    [](HWND, int& depth, int& width, int& height) {
        depth = 32;
        width = desktopWidth;
        height = desktopHeight;
    },
    [](DWORD index, DEVMODEW* mode) -> BOOL {
        // One mode only: index 0 is answered and FALSE at index 1 ends the enumeration.
        if (index > 0)
            return FALSE;
        mode->dmPelsWidth = desktopWidth;
        mode->dmPelsHeight = desktopHeight;
        mode->dmBitsPerPel = 32;
        return TRUE;
    },
    [](DEVMODEW*, DWORD) -> LONG { return DISP_CHANGE_SUCCESSFUL; },
    [](int index) { return index == SM_CXSCREEN ? desktopWidth : desktopHeight; },
    [](HWND, int& width, int& height) {
        // Only this callback counts. The first one also reports the size, but its calls are not
        // part of what the test measures.
        ++queries;
        width = desktopWidth;
        height = desktopHeight;
    }};

int QueriesOverFrames(int frames) {
    // Taking the difference leaves out queries made outside these frames, for example during
    // creation or a mode switch.
    const int before = queries;
    for (int i = 0; i < frames; ++i) {
        BeginDrawFrameBuffer();
        EndDrawFrameBuffer();
    }
    return queries - before;
}

TEST(DesktopSize, IsAskedAgainOnlyWhenItCanHaveChanged) {
    Watchdog watchdog{20000, "desktop size"};
    TestHostWindow host(320, 200);
    SetDisplayEnvironment(&CountingDesktop);
    ASSERT_EQ(1, InitializeDesplay(host.Window(), 1));
    SetWindowMode(0);
    SetFrameSize(320, 200);
    ASSERT_EQ(1, CreateFrameBuffer());

    EXPECT_EQ(1, QueriesOverFrames(10));
    desktopWidth = 1024;
    // The desktop is wider now but nobody has said so, hence no new query: the frames go on with
    // the remembered 800.
    EXPECT_EQ(0, QueriesOverFrames(3));

    // SendMessageW returns only after the window's thread has handled the message, so the next
    // frame is sure to come after it.
    SendMessageW(host.Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 600));
    EXPECT_EQ(1, QueriesOverFrames(3)) << "a display change sent to the window";

    host.Invoke([] { NotifyFrameBuffer(); });
    EXPECT_EQ(1, QueriesOverFrames(3)) << "the program's NotifyFrameBuffer";

    host.Invoke([] { ChangeWindowMode(1); });
    EXPECT_EQ(1, GetWindowMode());
    EXPECT_EQ(1, QueriesOverFrames(3)) << "the engine's own switch";

    // The frame buffer goes back to windowed mode and is released while the counting desktop is
    // still installed; only then is the environment reset.
    host.Invoke([] {
        ChangeWindowMode(0);
        TerminateDesplay();
    });
    SetDisplayEnvironment(nullptr);
}

} // namespace
