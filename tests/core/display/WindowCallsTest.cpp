// The display exports called by the script from inside UpdateFrame while the program's thread
// waits for RootLayerLock: none of them may wait for that thread, and what they ask of the
// window still happens, at its next NotifyFrameBuffer.
#include "BrackwenDisplay.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "display/WindowCalls.h"
#include "framebuffer/DisplayEnvironment.h"
#include "framebuffer/FrameBuffer.h"
#include "state/EngineState.h"
#include "threading/RecursiveLock.h"

#include "SmallDesktop.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int CallFrame = 2;
constexpr int Frames = 4;

HWND hostWindow = nullptr;

// Threads blocked on RootLayerLock: the critical section counts every entry and every waiter.
LONG Waiters() {
    const CRITICAL_SECTION& section = RootLayerLock.Record().criticalSection;
    return section.LockCount + 1 - section.RecursionCount;
}

// Makes the window's thread block on RootLayerLock, which the frame thread holds here. It may
// still be blocked from an earlier request: the lock is not handed over in order.
void HostWaitsForTheLock() {
    PostMessageW(hostWindow, WM_USER, 0, 0);
    const DWORD start = GetTickCount();
    while (Waiters() < 1 && GetTickCount() - start < 5000)
        Sleep(1);
    recording::Note("hostWaiting", Waiters() >= 1);
}

struct InFrameCase {
    const char* name;
    // Called in frame CallFrame; 'before' in the frame before it, when set.
    void (*call)();
    void (*before)();
    // Checked on the test's thread after the loop ended.
    void (*check)();
};

void Nothing() {}

// Full screen asked for while there is no frame buffer: the new one lays the window out
// for it, which is the window's thread's work.
void RecreateFullScreen() {
    SetWindowMode(1);
    recording::Note("created", CreateFrameBuffer());
}
void Release() {
    recording::Note("released", ReleaseFrameBuffer());
}

const InFrameCase Cases[] = {
    {"CreateFrameBuffer", RecreateFullScreen, Release,
     [] {
         EXPECT_EQ(1, recording::Calls("host", "created").at(0).a);
         ASSERT_NE(nullptr, TheDisplayState.frameBuffer.load());
         EXPECT_EQ(1, TheDisplayState.frameBuffer.load()->windowMode.load());
         EXPECT_NE(0, GetWindowLongW(hostWindow, GWL_STYLE) & WS_POPUP)
             << "the full-screen style reached the window";
         EXPECT_NE(0, GetWindowLongW(hostWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
     }},
    {"ReleaseFrameBuffer", Release, nullptr,
     [] {
         EXPECT_EQ(1, recording::Calls("host", "released").at(0).a);
         EXPECT_EQ(nullptr, TheDisplayState.frameBuffer.load());
     }},
    {"TerminateDesplay", [] { TerminateDesplay(); }, nullptr,
     [] { EXPECT_EQ(nullptr, TheDisplayState.frameBuffer.load()); }},
    {"SetFrameSize and GetFrameSize",
     [] {
         SetFrameSize(640, 400);
         SIZE size = {};
         GetFrameSize(&size);
         recording::Note("frameWidth", size.cx);
     },
     nullptr, [] { EXPECT_EQ(320, recording::Calls("host", "frameWidth").at(0).a); }},
    {"GetMappedFrameRect and GetPosFrameBuffer",
     [] {
         RECT mapped = {};
         GetMappedFrameRect(&mapped);
         recording::Note("mappedWidth", mapped.right - mapped.left);
         recording::Note("position", static_cast<intptr_t>(GetPosFrameBuffer(10, 20)));
     },
     nullptr,
     [] {
         EXPECT_EQ(320, recording::Calls("host", "mappedWidth").at(0).a);
         EXPECT_EQ(10, recording::Calls("host", "position").at(0).a);
     }},
    {"cursor position and clipping",
     [] {
         MoveMouseCursor(5, 5);
         ClipMouseCursor(0, 0, 100, 100);
         UnclipMouseCursor();
     },
     nullptr, Nothing},
    {"cursor visibility",
     [] {
         HideMouseCursor();
         ShowMouseCursor();
     },
     nullptr, Nothing},
    {"SetMouseCursor",
     [] {
         SetMouseCursor(102);
         SetMouseCursor(0);
     },
     nullptr, Nothing},
    {"ChangeWindowMode", [] { ChangeWindowMode(1); }, nullptr,
     [] { EXPECT_EQ(1, GetWindowMode()); }},
    {"InitializeDesplay", [] { recording::Note("initialized", InitializeDesplay(hostWindow, 1)); },
     nullptr, [] { EXPECT_EQ(0, recording::Calls("host", "initialized").at(0).a); }},
};

const InFrameCase* current = nullptr;

void CallInFrame(int frame) {
    if (frame == CallFrame - 1 && current->before) {
        HostWaitsForTheLock();
        current->before();
    }
    if (frame == CallFrame) {
        HostWaitsForTheLock();
        current->call();
        recording::Note("returned");
    }
}

class WindowCallsTest : public ::testing::TestWithParam<InFrameCase> {
protected:
    void SetUp() override {
        hostWindow = host.Window();
        current = &GetParam();
        SetDisplayEnvironment(&SmallDesktop);
        recording::Reset();
        SetScripterModule(L"RecordingScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        recording::Behaviour().stopAfterFrames = Frames;
        recording::Behaviour().onUpdateFrame = &CallInFrame;
        InitializeDesplay(host.Window(), 1);
        SetWindowMode(0);
        SetFrameSize(320, 200);
        SetMaxFPS(200);
    }
    void TearDown() override {
        host.Invoke([] {
            TerminateScripter();
            TerminateDesplay();
        });
        SetDisplayEnvironment(nullptr);
    }
    Watchdog watchdog{20000, "export inside UpdateFrame"};
    TestHostWindow host{320, 200};
};

TEST_P(WindowCallsTest, DoesNotWaitForTheWindowsThread) {
    int started = 0;
    host.Invoke([&] { started = InitializeScripter(0); });
    ASSERT_EQ(1, started);
    ASSERT_TRUE(host.WaitForDestroy()) << GetParam().name;
    for (const RecordedCall& c : recording::Calls("host", "hostWaiting"))
        EXPECT_EQ(1, c.a) << "the window's thread was waiting for the lock";
    EXPECT_EQ(1u, recording::Calls("host", "returned").size());
    EXPECT_EQ(static_cast<size_t>(Frames), recording::Calls("script", "UpdateFrame").size());
    // Whatever was left for the window's thread has been done by now.
    host.Invoke([] { NotifyFrameBuffer(); });
    EXPECT_FALSE(WindowCalls::Pending());
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Exports, WindowCallsTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<InFrameCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// Work for a window whose thread waits cannot run at once: it waits, in order, for that
// thread; a thread free to wait runs it at once.
TEST(WindowCallsQueue, KeepsOrderAndRunsOnTheWindowsThread) {
    Watchdog watchdog{10000, "window calls queue"};
    TestHostWindow host(64, 64);
    std::vector<DWORD> threads;
    std::vector<int> order;
    EXPECT_TRUE(WindowCalls::Run(host.Window(), [&] { order.push_back(0); }));
    // The window's thread is kept busy until the end, so that nothing queued runs early.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const std::function<void()> busy = [&] { WaitForSingleObject(release, 5000); };
    PostMessageW(host.Window(), WM_APP + 1, 0, reinterpret_cast<LPARAM>(&busy));
    RootLayerLock.Enter();
    EXPECT_FALSE(WindowCalls::MayWaitFor(host.Window()));
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(WindowCalls::Run(host.Window(), [&, i] {
            order.push_back(i);
            threads.push_back(GetCurrentThreadId());
        }));
    int dropped = 0;
    const int owner = 0;
    WindowCalls::Run(
        host.Window(), [&] { ++dropped; }, &owner);
    WindowCalls::Forget(&owner);
    EXPECT_TRUE(WindowCalls::Pending());
    RootLayerLock.Leave();
    // Work queued before runs before work that could have run at once.
    EXPECT_FALSE(WindowCalls::Run(host.Window(), [&] { order.push_back(4); }));
    SetEvent(release);
    host.Invoke([] { NotifyFrameBuffer(); });
    CloseHandle(release);
    EXPECT_FALSE(WindowCalls::Pending());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
    EXPECT_EQ(0, dropped);
    for (DWORD thread : threads)
        EXPECT_EQ(host.ThreadId(), thread);
}

} // namespace
