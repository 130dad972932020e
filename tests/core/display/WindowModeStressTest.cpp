// Window-mode switches while frames run and input arrives, as a program answering Alt+Enter
// with ChangeWindowMode does: each switch must come back, under a time-out of its own.
#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenScripter.h"
#include "Brackwen.h"
#include "BrackwenSettings.h"
#include "TestHost.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int Switches = 60;
// A switch waits for the frame in progress and for Wine's window system; on a loaded machine
// that can take seconds, a hang never ends.
constexpr DWORD SwitchTimeout = 20000;
// What TestHostWindow runs when it receives it: a std::function behind lParam.
constexpr UINT HostWork = WM_APP + 1;

std::atomic<LayerRecord*> root{nullptr};
std::atomic<bool> inputRunning{false};
std::atomic<bool> scriptAsks{true};

// The script draws every frame and now and then asks for a mode itself, as it may.
void DrawAndAsk(int frame) {
    const RECT corner = {0, 0, 32, 32};
    if (LayerRecord* layer = root.load())
        FillRectLayer(layer, &corner, 0xFF000000u | static_cast<uint32_t>(frame * 2654435761u));
    if (frame % 7 == 0 && scriptAsks)
        SetWindowMode(frame % 2);
    if (frame % 11 == 0) {
        HideMouseCursor();
        ShowMouseCursor();
    }
}

// Runs work on the window's thread without waiting for it; false when it did not end in time.
bool RunOnWindow(HWND window, const std::function<void()>& work, DWORD timeout) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const std::function<void()> call = [&] {
        work();
        SetEvent(done);
    };
    PostMessageW(window, HostWork, 0, reinterpret_cast<LPARAM>(&call));
    const bool finished = WaitForSingleObject(done, timeout) == WAIT_OBJECT_0;
    // A call that did not finish still refers to 'call': the process cannot go on.
    if (!finished) {
        // Who holds the lock tells which side hung.
        const auto* lock = reinterpret_cast<const RecursiveLockRecord*>(GetRootLayerLock());
        std::fprintf(stderr,
                     "FAILED: the window's thread did not come back (RootLayerLock owner %d, "
                     "count %d; window's thread %lu)\n",
                     static_cast<int>(lock->owner), static_cast<int>(lock->count),
                     GetWindowThreadProcessId(window, nullptr));
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    CloseHandle(done);
    return finished;
}

DWORD WINAPI SendInput(void* argument) {
    const HWND window = static_cast<HWND>(argument);
    for (int i = 0; inputRunning; ++i) {
        const LPARAM point = MAKELPARAM(i % 300, (i * 7) % 200);
        PostMessageW(window, WM_MOUSEMOVE, 0, point);
        if (i % 5 == 0) {
            PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
            PostMessageW(window, WM_LBUTTONUP, 0, point);
        }
        if (i % 9 == 0) {
            PostMessageW(window, WM_KEYDOWN, 'A', 0);
            PostMessageW(window, WM_KEYUP, 'A', 0);
        }
        // Posted input is not merged as the system merges mouse moves: it must not pile up
        // faster than the window's thread takes it.
        if (i % 8 == 0)
            RunOnWindow(
                window, [] {}, SwitchTimeout);
        Sleep(1);
    }
    return 0;
}

TEST(WindowModeStress, SwitchesWhileFramesRunAndInputArrives) {
    Watchdog watchdog{110000, "window-mode stress"};
    TestHostWindow host(320, 200);
    recording::Reset();
    recording::Behaviour().onUpdateFrame = &DrawAndAsk;
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    InitializeDesplay(host.Window(), 1);
    SetWindowMode(0);
    SetFrameSize(320, 200);
    SetMaxFPS(250);
    int started = 0;
    host.Invoke([&] { started = InitializeScripter(0); });
    ASSERT_EQ(1, started);
    root = reinterpret_cast<LayerRecord*>(recording::Calls("script", "Initialize").at(0).b);

    inputRunning = true;
    HANDLE input = CreateThread(nullptr, 0, &SendInput, host.Window(), 0, nullptr);
    for (int i = 0; i < Switches; ++i) {
        const int mode = (i + 1) % 2;
        ASSERT_TRUE(RunOnWindow(
            host.Window(), [mode] { ChangeWindowMode(mode); }, SwitchTimeout))
            << "switch " << i;
        if (i % 10 == 0)
            Sleep(5);
    }
    inputRunning = false;
    WaitForSingleObject(input, INFINITE);
    CloseHandle(input);

    const size_t frames = recording::Calls("script", "UpdateFrame").size();
    EXPECT_GT(frames, 0u);
    EXPECT_FALSE(recording::Calls("script", "OnMouseMove").empty());
    // The last request is windowed; the loop still runs and ends when asked.
    scriptAsks = false;
    const size_t before = recording::Calls("script", "UpdateFrame").size();
    const DWORD start = GetTickCount();
    while (recording::Calls("script", "UpdateFrame").size() < before + 3 &&
           GetTickCount() - start < SwitchTimeout)
        Sleep(1);
    ASSERT_TRUE(RunOnWindow(
        host.Window(), [] { ChangeWindowMode(0); }, SwitchTimeout));
    EXPECT_EQ(0, GetWindowMode());
    root = nullptr;
    ASSERT_TRUE(RunOnWindow(
        host.Window(), [] { TerminateScripter(); }, SwitchTimeout));
    EXPECT_EQ(1u, recording::Calls("script", "Terminate").size());
    TerminateDesplay();
}

// Frames that take longer than their slot leave no pause between releasing RootLayerLock and
// taking it again: the window's thread, waiting for it in NotifyFrameBuffer, must still get in.
void Overrun(int) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 6) {
    }
}

TEST(WindowModeStress, TheWindowsThreadGetsTheLockWhileFramesOverrun) {
    Watchdog watchdog{60000, "window's thread against overrunning frames"};
    TestHostWindow host(320, 200);
    recording::Reset();
    recording::Behaviour().onUpdateFrame = &Overrun;
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    InitializeDesplay(host.Window(), 1);
    SetWindowMode(0);
    SetFrameSize(320, 200);
    SetMaxFPS(1000);
    int started = 0;
    host.Invoke([&] { started = InitializeScripter(0); });
    ASSERT_EQ(1, started);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(RunOnWindow(
            host.Window(), [] { NotifyFrameBuffer(); }, 2000))
            << i;
    ASSERT_TRUE(RunOnWindow(
        host.Window(), [] { TerminateScripter(); }, SwitchTimeout));
    TerminateDesplay();
}

} // namespace
