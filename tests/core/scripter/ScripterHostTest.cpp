// The scripter-module host as the program drives it: the calls and their threads, the
// frame loop's end, and what TerminateScripter and a second InitializeScripter do.
#include "Brackwen.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

std::mutex messagesMutex;
std::vector<std::wstring> messages;
// Joins source and message as "source: message", so a test can search the text for the name of the
// call that was refused. Takes the mutex because the frame thread and the window's thread can both
// report while the test's thread reads.
int BRACKWEN_CALL Catch(const wchar_t* source, const wchar_t* message) {
    std::lock_guard<std::mutex> lock(messagesMutex);
    messages.push_back(std::wstring(source) + L": " + message);
    return 0;
}
// Hands out a copy, so the caller can go through it while other threads still add messages.
std::vector<std::wstring> Messages() {
    std::lock_guard<std::mutex> lock(messagesMutex);
    return messages;
}

// Waits until the predicate holds; false after the time-out.
template <typename Predicate> bool WaitUntil(Predicate predicate, DWORD milliseconds = 10000) {
    const DWORD start = GetTickCount();
    while (!predicate()) {
        // The unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0
        // and a reading of 0x10 give 0x20, which is 32 ms.
        if (GetTickCount() - start > milliseconds)
            return false;
        Sleep(1);
    }
    return true;
}

// Reduces the log to "module.call" strings in recorded order. Load and unload notices, input
// handlers (names starting with "On") and WM_QUIT are left out, so that a whole run can be
// compared with a fixed list.
std::vector<std::string> Names(const std::vector<RecordedCall>& calls) {
    std::vector<std::string> names;
    for (const RecordedCall& c : calls)
        if (c.call != "Attach" && c.call != "Detach" && c.call.compare(0, 2, "On") != 0 &&
            c.call != "WM_QUIT")
            names.push_back(c.module + "." + c.call);
    return names;
}

class ScripterHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log and the behaviour are shared by the whole process, so what an earlier test left
        // must go before this one starts.
        recording::Reset();
        {
            std::lock_guard<std::mutex> lock(messagesMutex);
            messages.clear();
        }
        previousCatcher = GetErrorCatcher();
        SetErrorCatcher(&Catch);
        SetPluginPath(L"./plugin/");
        // Only a default: a test that needs another script sets it again before it calls
        // Initialize.
        SetScripterModule(L"RecordingScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        // 200 frames a second is 5 ms a frame, so the short sleeps in the tests span several
        // frames: 30 ms is about six.
        SetMaxFPS(200);
        InitializeDesplay(host.Window(), 1);
        SetFrameSize(1280, 720);
    }
    // Ends the loop on the window's thread before the display is taken down. Some tests have
    // already called TerminateScripter by then, so this also covers calling it with nothing left
    // to end.
    void TearDown() override {
        host.Invoke([] { TerminateScripter(); });
        TerminateDesplay();
        SetErrorCatcher(previousCatcher);
    }
    // Calls InitializeScripter on the window's thread, as the program does. Invoke returns only
    // after the work has run, so capturing the locals by reference holds; a -1 would mean that the
    // work never ran.
    int Initialize(intptr_t argument = 0) {
        int result = -1;
        host.Invoke([&] { result = InitializeScripter(argument); });
        return result;
    }

    ErrorCatcher previousCatcher = nullptr;
    // Declared before the host and so destroyed after it: a hang while the window's thread shuts
    // down is still caught.
    Watchdog watchdog{60000, "scripter host test"};
    TestHostWindow host;
};

// Runs inside UpdateFrame and records 1 when the thread running the frame is the lock's owner,
// otherwise 0. The result is checked later from the log, on the test's thread.
void NoteLockHeld(int) {
    const auto* lock = reinterpret_cast<const RecursiveLockRecord*>(GetRootLayerLock());
    recording::Note("lockHeld", lock->owner == static_cast<int32_t>(GetCurrentThreadId()));
}

// Checks one whole run from the log: the order of the calls first, then the thread each was made
// on.
TEST_F(ScripterHostTest, CallsArriveInOrderOnTheirThreads) {
    recording::Behaviour().stopAfterFrames = 3;
    recording::Behaviour().onUpdateFrame = NoteLockHeld;
    ASSERT_EQ(1, Initialize(0x5A5A));
    // The window records WM_DESTROY before it sets the event awaited here, so the copy of the log
    // taken below already ends with it.
    ASSERT_TRUE(host.WaitForDestroy());

    const std::vector<std::string> expected = {
        "script.Initialize",  "sound.Initialize", "script.UpdateFrame", "host.lockHeld",
        "script.UpdateFrame", "host.lockHeld",    "script.UpdateFrame", "host.lockHeld",
        "script.Terminate",   "sound.Terminate",  "host.WM_DESTROY"};
    const auto calls = recording::Calls();
    ASSERT_EQ(expected, Names(calls));

    const DWORD hostThread = host.ThreadId();
    const auto initialize = recording::Calls("script", "Initialize");
    EXPECT_EQ(0x5A5A, initialize[0].a);
    EXPECT_EQ(hostThread, initialize[0].thread);
    const DWORD frameThread = recording::Calls("script", "UpdateFrame")[0].thread;
    EXPECT_NE(hostThread, frameThread);
    for (const RecordedCall& c : calls) {
        if (c.call == "lockHeld") {
            EXPECT_EQ(1, c.a) << "UpdateFrame runs holding RootLayerLock";
        }
        // Attach and Detach are left out because they report loading and unloading, not calls by
        // the host; the unloading thread is checked on its own below.
        if ((c.call == "UpdateFrame" || c.call == "Terminate" || c.module == "sound") &&
            c.call != "Attach" && c.call != "Detach") {
            EXPECT_EQ(frameThread, c.thread) << c.module << "." << c.call;
        }
    }
    EXPECT_EQ(reinterpret_cast<intptr_t>(host.Window()),
              recording::Calls("sound", "Initialize")[0].a);
    EXPECT_EQ(hostThread, recording::Calls("host", "WM_DESTROY")[0].thread);
    // The sound module is gone before the window hears of the end; the script stays loaded
    // until TerminateScripter.
    const int soundDetach = recording::IndexOf("sound", "Detach");
    // Stops here when there was no unload, since -1 must not be used as an index on the next line.
    ASSERT_GE(soundDetach, 0);
    EXPECT_EQ(frameThread, calls[soundDetach].thread);
    EXPECT_LT(soundDetach, recording::IndexOf("host", "WM_DESTROY"));
    EXPECT_LT(recording::IndexOf("sound", "Terminate"), soundDetach);
    EXPECT_EQ(-1, recording::IndexOf("script", "Detach"));
    EXPECT_NE(nullptr, GetModuleHandleW(L"RecordingScript.dll"));
    host.Invoke([] { TerminateScripter(); });
    // The script was unloaded after the first copy of the log was taken, so its position only fits
    // a fresh copy.
    const auto afterTerminate = recording::Calls();
    const int scriptDetach = recording::IndexOf("script", "Detach");
    ASSERT_GE(scriptDetach, 0);
    EXPECT_EQ(hostThread, afterTerminate[scriptDetach].thread);
}

// One way for the loop to end by itself: the script to load, the frame count given to the fixture,
// and the UpdateFrame calls expected in the log.
struct OneFrameCase {
    const wchar_t* script;
    int stopAfter;
    size_t updateFrames;
};

class OneFrameTest : public ScripterHostTest, public ::testing::WithParamInterface<OneFrameCase> {};

TEST_P(OneFrameTest, RunsExactlyOneFrameThenShutsDown) {
    SetScripterModule(GetParam().script);
    recording::Behaviour().stopAfterFrames = GetParam().stopAfter;
    ASSERT_EQ(1, Initialize());
    ASSERT_TRUE(host.WaitForDestroy());
    // The counts are taken after this second shut-down path, so they also show that it does not
    // repeat Terminate or WM_DESTROY once the loop has ended.
    host.Invoke([] { TerminateScripter(); });
    EXPECT_EQ(GetParam().updateFrames, recording::Calls("script", "UpdateFrame").size());
    EXPECT_EQ(1u, recording::Calls("script", "Terminate").size());
    EXPECT_EQ(1u, recording::Calls("sound", "Terminate").size());
    EXPECT_EQ(1u, recording::Calls("host", "WM_DESTROY").size());
}

// The second case leaves stopAfterFrames at 0, with which RecordingScript.dll runs on until it is
// stopped. Here the loop must still end without any UpdateFrame call and go through the same
// shut-down.
INSTANTIATE_TEST_SUITE_P(StopAtOnce, OneFrameTest,
                         ::testing::Values(OneFrameCase{L"RecordingScript.dll", 1, 1},
                                           OneFrameCase{L"NoUpdateScript.dll", 0, 0}));

TEST_F(ScripterHostTest, TerminateWhileRunningEndsTheLoopOnTheFrameThread) {
    ASSERT_EQ(1, Initialize());
    // Makes sure the loop is really running; otherwise the test could end it before the first
    // frame.
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    Sleep(30);
    host.Invoke([] { TerminateScripter(); });
    // The loop's WM_DESTROY was posted while the window's thread was busy in the call.
    ASSERT_TRUE(host.WaitForDestroy());
    const auto calls = recording::Calls();
    const auto names = Names(calls);
    // Guards the indices counted back from the end: the three closing entries must follow at least
    // one earlier call.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ("script.Terminate", names[names.size() - 3]);
    EXPECT_EQ("sound.Terminate", names[names.size() - 2]);
    EXPECT_EQ("host.WM_DESTROY", names.back());
    EXPECT_NE(host.ThreadId(), recording::Calls("script", "Terminate")[0].thread);
    // Unloaded on the caller's thread once the loop had ended.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"RecordingScript.dll"));
    // About six frames would fit into the sleep, so an unchanged count shows that the loop is over
    // and not just slow.
    const size_t frames = recording::Calls("script", "UpdateFrame").size();
    Sleep(30);
    EXPECT_EQ(frames, recording::Calls("script", "UpdateFrame").size());
}

// The arguments 1 and 2 tell the two starts apart. The log must show the first loop's complete
// shut-down before the script's second Initialize, and a single load of the script.
TEST_F(ScripterHostTest, SecondInitializeRestartsTheLoopWithoutReloading) {
    ASSERT_EQ(1, Initialize(1));
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    const DWORD firstThread = recording::Calls("script", "UpdateFrame")[0].thread;
    ASSERT_EQ(1, Initialize(2));
    // The old loop ended (with its shut-down) before Initialize ran again.
    ASSERT_TRUE(host.WaitForDestroy());
    const auto initializes = recording::Calls("script", "Initialize");
    ASSERT_EQ(2u, initializes.size());
    EXPECT_EQ(2, initializes[1].a);
    EXPECT_EQ(host.ThreadId(), initializes[1].thread);
    const auto names = Names(recording::Calls());
    // Finds the position of the nth entry of that name, counting from 0, or -1. The counter moves
    // only on a match because && evaluates it last: with the name at positions 0 and 7, nth = 1
    // gives 7.
    const auto at = [&](const std::string& name, int nth) {
        for (int i = 0, seen = 0; i < static_cast<int>(names.size()); ++i)
            if (names[i] == name && seen++ == nth)
                return i;
        return -1;
    };
    // Without this, a missing entry would be -1 and pass the "comes before" check on
    // script.Terminate below.
    ASSERT_GE(at("script.Terminate", 0), 0);
    EXPECT_LT(at("sound.Terminate", 0), at("script.Initialize", 1));
    EXPECT_LT(at("script.Terminate", 0), at("script.Initialize", 1));

    // A new frame thread runs the loop and loads the sound module again.
    ASSERT_TRUE(WaitUntil([&] {
        for (const RecordedCall& c : recording::Calls("script", "UpdateFrame"))
            if (c.thread != firstThread)
                return true;
        return false;
    }));
    // The sound module is initialized before a loop's first UpdateFrame, so once the new thread
    // has been seen in a frame, its sound call is already in the log.
    const auto sound = recording::Calls("sound", "Initialize");
    ASSERT_EQ(2u, sound.size());
    EXPECT_NE(firstThread, sound[1].thread);
    EXPECT_EQ(2u, recording::Calls("sound", "Attach").size());
    EXPECT_EQ(1u, recording::Calls("script", "Attach").size()) << "the script is loaded once";
}

// A call that would wait for the frame thread from itself or while holding the lock its
// frame needs, or free the script from inside one of its own calls, is refused with a
// message; the loop goes on.
enum class StopCall {
    // The frame thread would wait for its own end.
    TerminateInUpdateFrame,
    // A restart first ends the running loop, so this too would have the frame thread wait for
    // itself.
    InitializeInUpdateFrame,
    // The script's handler is still on the stack, and unloading would take away the code it
    // returns to.
    TerminateInOnExit,
    // The caller would wait for a frame thread that cannot finish its frame without the lock the
    // caller holds.
    TerminateHoldingTheLock
};
// Global because the fixture's hooks are plain function pointers and cannot carry the test's
// state.
StopCall stopCall;
int stopResult = -1;

// Makes the refused call in frame 2 only, so that there is a normal frame before it and others can
// follow.
void CallFromUpdateFrame(int frame) {
    if (frame != 2)
        return;
    if (stopCall == StopCall::TerminateInUpdateFrame)
        TerminateScripter();
    else
        stopResult = InitializeScripter(0);
    // Recorded only if the call came back, and after stopResult was written; the test waits for
    // this note before it reads the result.
    recording::Note("returned");
}

void TerminateFromOnExit() {
    TerminateScripter();
    recording::Note("returned");
}

class RefusedStopTest : public ScripterHostTest, public ::testing::WithParamInterface<StopCall> {};

TEST_P(RefusedStopTest, IsReportedAndTheLoopGoesOn) {
    stopCall = GetParam();
    stopResult = -1;
    const bool inFrame = stopCall == StopCall::TerminateInUpdateFrame ||
                         stopCall == StopCall::InitializeInUpdateFrame;
    recording::Behaviour().onUpdateFrame = inFrame ? &CallFromUpdateFrame : nullptr;
    // The in-frame cases stop by themselves after six frames, which gives an exact count to check.
    // The other two run on until TearDown.
    recording::Behaviour().stopAfterFrames = inFrame ? 6 : 0;
    // Set for all the cases, but it does nothing until Exit is called.
    recording::Behaviour().onExit = &TerminateFromOnExit;
    ASSERT_EQ(1, Initialize());
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    if (stopCall == StopCall::TerminateInOnExit) {
        host.Invoke([] { Exit(); });
    } else if (stopCall == StopCall::TerminateHoldingTheLock) {
        host.Invoke([] {
            auto* lock = reinterpret_cast<RecursiveLockRecord*>(GetRootLayerLock());
            // Takes the engine's own lock on the window's thread, which puts that thread in the
            // state the refusal is meant for. The note comes after the release, so the test goes
            // on only once frames can run again.
            EnterCriticalSection(&lock->criticalSection);
            TerminateScripter();
            LeaveCriticalSection(&lock->criticalSection);
            recording::Note("returned");
        });
    }
    ASSERT_TRUE(recording::WaitFor("host", "returned"));
    const auto refused = Messages();
    // Exactly one message: the refusal was reported once, and nothing else went wrong meanwhile.
    ASSERT_EQ(1u, refused.size());
    EXPECT_NE(std::wstring::npos, refused[0].find(stopCall == StopCall::InitializeInUpdateFrame
                                                      ? L"InitializeScripter"
                                                      : L"TerminateScripter"));
    if (stopCall == StopCall::InitializeInUpdateFrame) {
        EXPECT_EQ(0, stopResult);
    }
    EXPECT_NE(nullptr, GetModuleHandleW(L"RecordingScript.dll"));
    // Frames go on after the refused call.
    if (inFrame) {
        ASSERT_TRUE(host.WaitForDestroy());
        EXPECT_EQ(6u, recording::Calls("script", "UpdateFrame").size());
    } else {
        // With 10 frames counted here, the wait lasts until at least 13 are recorded, so one frame
        // already under way is not enough to pass.
        const size_t frames = recording::Calls("script", "UpdateFrame").size();
        EXPECT_TRUE(WaitUntil(
            [&] { return recording::Calls("script", "UpdateFrame").size() > frames + 2; }));
    }
    // The loop that goes on is the first one; the refused call did not restart the script.
    EXPECT_EQ(1u, recording::Calls("script", "Initialize").size());
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedStopTest,
                         ::testing::Values(StopCall::TerminateInUpdateFrame,
                                           StopCall::InitializeInUpdateFrame,
                                           StopCall::TerminateInOnExit,
                                           StopCall::TerminateHoldingTheLock));

// A client area of 1280 x 720 showing a frame of 640 x 360: input reaches the script halved,
// on the window's thread, while the loop runs.
TEST_F(ScripterHostTest, InputReachesTheScriptInFrameCoordinatesOnTheWindowsThread) {
    SetFrameSize(640, 360);
    ASSERT_EQ(1, Initialize());
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    // The scale is 1280 / 640 = 2, so (1000, 700) arrives as (500, 350).
    PostMessageW(host.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(1000, 700));
    PostMessageW(host.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 100));
    // Odd coordinates are cut, not rounded: 1279 / 2 gives 639 and 719 / 2 gives 359, the last
    // pixel of the 640 x 360 frame.
    PostMessageW(host.Window(), WM_RBUTTONUP, 0, MAKELPARAM(1279, 719));
    // Posted last: posted messages are handled in order, so once OnKeyDown is recorded the mouse
    // messages before it have been handled too.
    PostMessageW(host.Window(), WM_KEYDOWN, 'A', 0);
    ASSERT_TRUE(recording::WaitFor("script", "OnKeyDown"));
    // The virtual display may add moves of its own.
    std::vector<RecordedCall> move;
    for (const RecordedCall& c : recording::Calls("script", "OnMouseMove"))
        if (c.a == 500)
            move.push_back(c);
    const auto down = recording::Calls("script", "OnMouseDown");
    const auto up = recording::Calls("script", "OnMouseUp");
    ASSERT_EQ(1u, move.size());
    ASSERT_EQ(1u, down.size());
    ASSERT_EQ(1u, up.size());
    EXPECT_EQ(500, move[0].a);
    EXPECT_EQ(350, move[0].b);
    // For buttons the first value is the key state, passed on unscaled; the coordinates follow in
    // b and c. A move has its coordinates in a and b.
    EXPECT_EQ(MK_LBUTTON, down[0].a);
    EXPECT_EQ(100, down[0].b);
    EXPECT_EQ(50, down[0].c);
    EXPECT_EQ(639, up[0].b);
    EXPECT_EQ(359, up[0].c);
    EXPECT_EQ(host.ThreadId(), move[0].thread);
    EXPECT_EQ(host.ThreadId(), down[0].thread);
    EXPECT_EQ(host.ThreadId(), up[0].thread);
    EXPECT_EQ(host.ThreadId(), recording::Calls("script", "OnKeyDown")[0].thread);
}

class FailingStartTest : public ScripterHostTest,
                         public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(FailingStartTest, ReturnsZeroAndStartsNoFrameThread) {
    SetScripterModule(GetParam());
    EXPECT_EQ(0, Initialize());
    // Time for about ten frames, so a frame thread started in spite of the failure would show in
    // the log.
    Sleep(50);
    EXPECT_TRUE(recording::Calls("script", "UpdateFrame").empty());
    EXPECT_TRUE(recording::Calls("sound", "Initialize").empty());
}

INSTANTIATE_TEST_SUITE_P(Modules, FailingStartTest,
                         ::testing::Values(L"NoInitializeScript.dll",
                                           L"FailingInitializeScript.dll", L"Missing.dll"));

TEST_F(ScripterHostTest, HandlersGoWithTheModule) {
    recording::Behaviour().stopAfterFrames = 1;
    ASSERT_EQ(1, Initialize());
    ASSERT_TRUE(host.WaitForDestroy());
    host.Invoke([] { TerminateScripter(); });
    // Clears the calls of the run itself, so that whatever the script records from here on came
    // through a handler that should be gone.
    recording::Reset();
    int results = 0;
    // The four results are added up, and 0 is expected from each when there is no script to ask.
    host.Invoke([&] { results = MouseDown(1, 2, 3) + KeyDown(65) + MouseWheel(120) + Exit(); });
    EXPECT_EQ(0, results);
    // Only the script's calls count: the window's WM_QUIT may still come in.
    for (const RecordedCall& c : recording::Calls())
        EXPECT_NE("script", c.module) << c.call;

    // A failed reload leaves nothing to call either.
    SetScripterModule(L"Missing.dll");
    EXPECT_EQ(0, Initialize());
    host.Invoke([&] { results = MouseMove(1, 1) + KeyUp(65) + Exit(); });
    EXPECT_EQ(0, results);
}

// Calls ChangeWindowMode on the frame thread in both frames. If it blocked, the wait for
// WM_DESTROY would time out; if the tear-down then hung as well, the watchdog would end the
// process.
TEST_F(ScripterHostTest, ChangeWindowModeInsideUpdateFrameDoesNotHang) {
    recording::Behaviour().stopAfterFrames = 2;
    recording::Behaviour().onUpdateFrame = [](int) { ChangeWindowMode(0); };
    ASSERT_EQ(1, Initialize());
    ASSERT_TRUE(host.WaitForDestroy());
    EXPECT_EQ(2u, recording::Calls("script", "UpdateFrame").size());
}

} // namespace
