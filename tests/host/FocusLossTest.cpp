// The game in full screen loses the foreground to another real window, as when the player
// switches away: the platform minimises the full-screen device's window and its device is
// lost. Brought back, the game draws again, and Alt+Enter then returns to a window that shows
// the whole frame.
#include "ClientPixels.h"
#include "GameProcess.h"
#include "SamplePixels.h"
#include "SampleArt.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr DWORD Patience = 30000;
constexpr int FrameWidth = 1280, FrameHeight = 720;

const GameProcess::Environment Unattended = {{L"MORROWLIT_UNATTENDED", L"1"},
                                             {L"MORROWLIT_AUTOPLAY", L"0"}};

// Frame points of the first scene's background that nothing covers (the emblem turns at
// (772, 172) to (1028, 428), the message box lies at (40, 520) to (1240, 690)), chosen near
// every edge of the frame.
const POINT Corners[] = {{4, 4},      {1275, 4},  {640, 100}, {4, 715},
                         {1275, 715}, {640, 715}, {20, 360},  {1260, 360}};

SIZE ClientSize(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Whether the client area shows the first scene's background at every corner point, scaled
// from the frame onto the whole client; the first mismatch is described.
::testing::AssertionResult ShowsWholeFrame(HWND window) {
    const SIZE size = ClientSize(window);
    if (size.cx <= 0 || size.cy <= 0)
        return ::testing::AssertionFailure() << "no client area";
    const std::vector<uint32_t> pixels = ReadClient(window, size.cx, size.cy);
    for (const POINT& p : Corners) {
        const int x = p.x * size.cx / FrameWidth, y = p.y * size.cy / FrameHeight;
        const ::testing::AssertionResult match =
            Near(pixels[static_cast<size_t>(y) * size.cx + x], sample_art::Dawn(p.x, p.y), 10);
        if (!match)
            return ::testing::AssertionFailure()
                   << "client " << size.cx << " x " << size.cy << ", at (" << x << ", " << y
                   << "): " << match.message();
    }
    return ::testing::AssertionSuccess();
}

// Serves the game until its window shows the whole frame; a frame shown right after a mode
// switch or a reset may still be black.
::testing::AssertionResult RunUntilWholeFrame(GameProcess& game, HWND window) {
    ::testing::AssertionResult shown = ::testing::AssertionFailure() << "not looked at";
    for (DWORD waited = 0; waited < Patience && !game.Ended(); waited += 100) {
        game.Run(100);
        shown = ShowsWholeFrame(window);
        if (shown)
            return shown;
    }
    return shown;
}

// A plain window of this process, shown and made the foreground window.
class OtherWindow {
public:
    OtherWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = L"FocusThief";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, L"FocusThief", L"another program", WS_OVERLAPPEDWINDOW, 100,
                                  100, 400, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
    }
    ~OtherWindow() { DestroyWindow(window_); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    HWND Window() const { return window_; }

private:
    HWND window_;
};

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void AltEnter(HWND window) {
    PostMessageW(window, WM_SYSKEYDOWN, VK_RETURN, 0x20000001);
}

TEST(FocusLoss, FullScreenGameComesBackAndReturnsToAWholeWindow) {
    GameProcess game;
    ASSERT_TRUE(game.Start(L"Morrowlit.exe", Unattended));
    ASSERT_TRUE(game.RunUntilOutput("Sample:scene 0", Patience)) << game.Output();
    const HWND window = game.Window();
    ASSERT_NE(nullptr, window);
    ASSERT_FALSE(game.Saw("Sample:no root layer")) << game.Output();
    ASSERT_TRUE(RunUntilWholeFrame(game, window));

    AltEnter(window);
    ASSERT_TRUE(RunUntilWholeFrame(game, window));
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), ClientSize(window).cx);

    {
        // The platform answers the lost foreground by minimising the full-screen window.
        OtherWindow other;
        for (DWORD waited = 0; waited < Patience && !IsIconic(window); waited += 100) {
            Pump();
            game.Run(100);
        }
        ASSERT_TRUE(IsIconic(window)) << "the full-screen window was not minimised";
        ASSERT_EQ(other.Window(), GetForegroundWindow());
        // The game goes on meanwhile, with a device it cannot present on.
        for (int i = 0; i < 10; ++i) {
            Pump();
            game.Run(100);
        }
        ASSERT_FALSE(game.Ended()) << game.Output();

        // The player brings it back: restored and active again.
        ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        Pump();
    }
    EXPECT_TRUE(RunUntilWholeFrame(game, window)) << "full screen after the focus came back";
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), ClientSize(window).cx);

    AltEnter(window);
    for (DWORD waited = 0; waited < Patience && ClientSize(window).cx != FrameWidth; waited += 100)
        game.Run(100);
    EXPECT_EQ(FrameWidth, ClientSize(window).cx);
    EXPECT_EQ(FrameHeight, ClientSize(window).cy);
    EXPECT_TRUE(RunUntilWholeFrame(game, window)) << "windowed after the round trip";
    // No reset failed and no texture was lost on the way (every such line carries its code).
    EXPECT_FALSE(game.Saw(" hr=")) << game.Output();

    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(game.Run(Patience)) << game.Output();
    EXPECT_EQ(0u, game.Crash());
    EXPECT_EQ(0u, game.ExitCode()) << game.Output();
    EXPECT_TRUE(game.Saw("Sample:ended with 0 layers live")) << game.Output();
}

} // namespace
