// A thread of the scripter module that waits for RootLayerLock while every frame overruns its
// slot gets it when the frame in progress lets it go, not frames later. Counted in frames, not
// timed: the waiter notes the frame running when it asks and the frame running when it gets in.
#include "BrackwenDisplay.h"
#include "BrackwenLock.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "threading/RecursiveLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> frameRunning{0};

// Longer than the 18 ms slot of 55 frames a second: the loop never sleeps.
void OverrunningFrame(int frame) {
    frameRunning = frame;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 25) {
    }
}

enum class Entry { CriticalSection, EngineLock };

struct HandOverCase {
    const char* name;
    int buffering;
    Entry entry;
};

class LockHandOverTest : public ::testing::TestWithParam<HandOverCase> {
protected:
    Watchdog watchdog{60000, "root-layer lock hand-over"};
    TestHostWindow host{320, 200};
};

// How many frames began between asking for the lock and getting it, for each of the waits.
std::vector<int> FramesWaited(Entry entry, int waits) {
    auto* record = reinterpret_cast<RecursiveLockRecord*>(GetRootLayerLock());
    std::vector<int> waited;
    for (int i = 0; i < waits; ++i) {
        Sleep(5 + (i % 4) * 7);
        const int asked = frameRunning;
        if (entry == Entry::CriticalSection)
            EnterCriticalSection(&record->criticalSection);
        else
            RootLayerLock.Enter();
        waited.push_back(frameRunning - asked);
        if (entry == Entry::CriticalSection)
            LeaveCriticalSection(&record->criticalSection);
        else
            RootLayerLock.Leave();
    }
    return waited;
}

TEST_P(LockHandOverTest, AWaitingThreadGetsInWhenTheFrameInProgressLetsGo) {
    recording::Reset();
    frameRunning = 0;
    recording::Behaviour().onUpdateFrame = &OverrunningFrame;
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    SetLayerModule(L"");
    InitializeDesplay(host.Window(), GetParam().buffering);
    SetFrameSize(320, 200);
    SetMaxFPS(55);
    int started = 0;
    host.Invoke([&] { started = InitializeScripter(0); });
    ASSERT_EQ(1, started);
    while (frameRunning < 2)
        Sleep(1);

    std::vector<int> waited;
    std::thread waiter([&] { waited = FramesWaited(GetParam().entry, 16); });
    waiter.join();

    host.Invoke([] { TerminateScripter(); });
    TerminateDesplay();
    // A wait that began just before a frame started ends when that frame lets go: one frame.
    // The second allows for a woken thread that a loaded machine schedules late.
    ASSERT_EQ(16u, waited.size());
    EXPECT_LE(*std::max_element(waited.begin(), waited.end()), 2)
        << "frames begun during each wait: " << ::testing::PrintToString(waited);
}

INSTANTIATE_TEST_SUITE_P(
    Waiters, LockHandOverTest,
    ::testing::Values(HandOverCase{"GdiCriticalSection", 1, Entry::CriticalSection},
                      HandOverCase{"GdiEngineLock", 1, Entry::EngineLock},
                      HandOverCase{"Direct3DCriticalSection", 3, Entry::CriticalSection}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

} // namespace
