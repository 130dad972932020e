// The scripter-module host as the program drives it: the calls and their threads, the
// frame loop's end, and what TerminateScripter and a second InitializeScripter do.
#include "Brackwen.h"
#include "TestHost.h"

#include <gtest/gtest.h>

namespace {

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
        recording::Reset();
        SetPluginPath(L"./plugin/");
        SetScripterModule(L"RecordingScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        SetMaxFPS(200);
        InitializeDesplay(host.Window(), 1);
        SetFrameSize(1280, 720);
    }
    void TearDown() override {
        host.Invoke([] { TerminateScripter(); });
        TerminateDesplay();
    }
    int Initialize(intptr_t argument = 0) {
        int result = -1;
        host.Invoke([&] { result = InitializeScripter(argument); });
        return result;
    }

    Watchdog watchdog{60000, "scripter host test"};
    TestHostWindow host;
};

void NoteLockHeld(int) {
    const auto* lock = reinterpret_cast<const RecursiveLockRecord*>(GetRootLayerLock());
    recording::Note("lockHeld", lock->owner == static_cast<int32_t>(GetCurrentThreadId()));
}

TEST_F(ScripterHostTest, CallsArriveInOrderOnTheirThreads) {
    recording::Behaviour().stopAfterFrames = 3;
    recording::Behaviour().onUpdateFrame = NoteLockHeld;
    ASSERT_EQ(1, Initialize(0x5A5A));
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
        if (c.call == "lockHeld")
            EXPECT_EQ(1, c.a) << "UpdateFrame runs holding RootLayerLock";
        if (c.call == "UpdateFrame" || c.call == "Terminate" || c.module == "sound")
            if (c.call != "Attach" && c.call != "Detach" && c.call.compare(0, 2, "On") != 0 &&
                c.call != "WM_QUIT")
                EXPECT_EQ(frameThread, c.thread) << c.module << "." << c.call;
    }
    EXPECT_EQ(reinterpret_cast<intptr_t>(host.Window()),
              recording::Calls("sound", "Initialize")[0].a);
    EXPECT_EQ(hostThread, recording::Calls("host", "WM_DESTROY")[0].thread);
}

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
    host.Invoke([] { TerminateScripter(); });
    EXPECT_EQ(GetParam().updateFrames, recording::Calls("script", "UpdateFrame").size());
    EXPECT_EQ(1u, recording::Calls("script", "Terminate").size());
    EXPECT_EQ(1u, recording::Calls("sound", "Terminate").size());
    EXPECT_EQ(1u, recording::Calls("host", "WM_DESTROY").size());
}

INSTANTIATE_TEST_SUITE_P(StopAtOnce, OneFrameTest,
                         ::testing::Values(OneFrameCase{L"RecordingScript.dll", 1, 1},
                                           OneFrameCase{L"NoUpdateScript.dll", 0, 0}));

TEST_F(ScripterHostTest, TerminateWhileRunningEndsTheLoopOnTheFrameThread) {
    ASSERT_EQ(1, Initialize());
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    Sleep(30);
    host.Invoke([] { TerminateScripter(); });
    const auto calls = recording::Calls();
    const auto names = Names(calls);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ("script.Terminate", names[names.size() - 3]);
    EXPECT_EQ("sound.Terminate", names[names.size() - 2]);
    EXPECT_EQ("host.WM_DESTROY", names.back());
    EXPECT_NE(host.ThreadId(), recording::Calls("script", "Terminate")[0].thread);
    // Unloaded on the caller's thread once the loop had ended.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"RecordingScript.dll"));
    const size_t frames = recording::Calls("script", "UpdateFrame").size();
    Sleep(30);
    EXPECT_EQ(frames, recording::Calls("script", "UpdateFrame").size());
}

TEST_F(ScripterHostTest, SecondInitializeRestartsTheLoopWithoutReloading) {
    ASSERT_EQ(1, Initialize(1));
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    ASSERT_EQ(1, Initialize(2));
    ASSERT_TRUE(host.WaitForDestroy());
    const auto names = Names(recording::Calls());
    int terminate = -1, second = -1, laterFrame = -1;
    int initializes = 0;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (names[i] == "script.Terminate" && terminate < 0)
            terminate = i;
        if (names[i] == "script.Initialize" && ++initializes == 2)
            second = i;
    }
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    Sleep(50);
    const auto later = Names(recording::Calls());
    for (int i = second + 1; i < static_cast<int>(later.size()); ++i)
        if (later[i] == "script.UpdateFrame")
            laterFrame = i;
    EXPECT_EQ(2, initializes);
    ASSERT_GE(terminate, 0);
    EXPECT_LT(terminate, second) << "the old loop ended before Initialize ran again";
    EXPECT_GT(laterFrame, second) << "a new frame thread runs";
    EXPECT_EQ(1u, recording::Calls("script", "Attach").size()) << "loaded once";
    EXPECT_EQ(2, recording::Calls("script", "Initialize")[1].a);
}

class FailingStartTest : public ScripterHostTest,
                         public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(FailingStartTest, ReturnsZeroAndStartsNoFrameThread) {
    SetScripterModule(GetParam());
    EXPECT_EQ(0, Initialize());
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
    recording::Reset();
    int results = 0;
    host.Invoke([&] { results = MouseDown(1, 2, 3) + KeyDown(65) + MouseWheel(120) + Exit(); });
    EXPECT_EQ(0, results);
    EXPECT_TRUE(recording::Calls().empty());

    // A failed reload leaves nothing to call either.
    SetScripterModule(L"Missing.dll");
    EXPECT_EQ(0, Initialize());
    host.Invoke([&] { results = MouseMove(1, 1) + KeyUp(65) + Exit(); });
    EXPECT_EQ(0, results);
}

TEST_F(ScripterHostTest, ChangeWindowModeInsideUpdateFrameDoesNotHang) {
    recording::Behaviour().stopAfterFrames = 2;
    recording::Behaviour().onUpdateFrame = [](int) { ChangeWindowMode(0); };
    ASSERT_EQ(1, Initialize());
    ASSERT_TRUE(host.WaitForDestroy());
    EXPECT_EQ(2u, recording::Calls("script", "UpdateFrame").size());
}

} // namespace
