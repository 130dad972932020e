// The frame loop's transition and snapshot steps under the GDI frame buffer, with a clock
// of the test's own: frame by frame on the built-in root layer, and on the frame thread with
// a recording layer module as the current module.
#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "BrackwenTransition.h"
#include "RecordingLayerLog.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "scripter/FrameSteps.h"
#include "state/EngineState.h"
#include "threading/LockGuard.h"
#include "transition/TransitionState.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Drives the transition and snapshot steps with a hand-set clock and checks pixels, phases and the
// count of live layers. The first fixture plays the loop itself: Frame paints the root layer, lets
// a script call the exports, steps the transition and takes the snapshot, all on the test's
// thread. The second lets the real frame loop run, sets the clock from the frame number and
// compares the logged layer events with an exact string. Both share TheTransitionState and the
// clock variable, which each SetUp and TearDown resets or detaches.
constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;

// Atomic because in the loop tests the script callback sets it on the frame thread.
std::atomic<uint32_t> now{0};
uint32_t TestClock() {
    return now;
}

// The command yields a table of row pointers, so callers index by row and column without knowing
// the pitch or the row order in memory.
uint32_t* const* Rows(LayerRecord* layer) {
    return reinterpret_cast<uint32_t* const*>(
        layer->Invoke(layer, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
}

// Allows a difference of 2 per channel for rounding in the blend, and ignores the top byte.
bool Near(uint32_t pixel, int red, int green, int blue) {
    return std::abs(static_cast<int>((pixel >> 16) & 0xFF) - red) <= 2 &&
           std::abs(static_cast<int>((pixel >> 8) & 0xFF) - green) <= 2 &&
           std::abs(static_cast<int>(pixel & 0xFF) - blue) <= 2;
}

class TransitionFrameTest : public ::testing::Test {
protected:
    Watchdog watchdog{60000, "transition frame test"};
    TestHostWindow host;
    FrameSteps steps;

    void SetUp() override {
        TheTransitionState.Reset();
        TheTransitionState.SetClock(&TestClock);
        // An empty name selects the built-in layer, which has to be current before
        // CreateFrameBuffer makes the root layer.
        SetLayerModule(L"");
        InitializeDesplay(host.Window(), 1);
        SetFrameSize(FrameWidth, FrameHeight);
        host.Invoke([] { CreateFrameBuffer(); });
        steps.frameWidth = FrameWidth;
        steps.frameHeight = FrameHeight;
        // Counted once the frame buffer exists, so the root layer is part of the baseline and a
        // snapshot shows as exactly one more.
        liveBefore = TheEngineState.layerManager.AllLive();
    }
    void TearDown() override {
        // The snapshot goes while the display still stands; a test that stopped halfway may have
        // left one.
        steps.TearDownTransition();
        SetLayerModule(L"");
        host.Invoke([] { TerminateDesplay(); });
        TheTransitionState.SetClock(nullptr);
        TheTransitionState.Reset();
    }

    LayerRecord* Root() { return TheDisplayState.rootLayer; }

    // One frame as the loop draws it: the script paints the whole frame in one colour and
    // may call the exports; then the transition step, the end of drawing and the snapshot.
    void Frame(uint32_t time, uint32_t colour, const std::function<void()>& script = {}) {
        now = time;
        // Held from the first pixel to the snapshot, so no other thread that takes RootLayerLock
        // can get at the root layer in mid-frame.
        LockGuard guard(RootLayerLock);
        BeginDrawFrameBuffer();
        uint32_t* const* rows = Rows(Root());
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x)
                rows[y][x] = colour;
        if (script)
            script();
        // In the frame that begins a transition this is still false: the request waits for the
        // snapshot taken below, so the step first runs in the next frame.
        if (steps.TransitionRequested())
            steps.StepTransition();
        EndDrawFrameBuffer();
        // Taken after drawing has ended, so it holds the finished picture of the frame that called
        // BeginTransition.
        if (steps.SnapshotWanted())
            steps.TakeSnapshot();
    }

    uint32_t Pixel(int x, int y) { return Rows(Root())[y][x]; }

    // Begins at clock 0, so the times given to later frames are also the milliseconds elapsed.
    void BeginOnRed(int32_t type, uint32_t milliseconds) {
        Frame(0, Red, [&] {
            SetTransitionType(type);
            BeginTransition(milliseconds);
        });
    }

    int liveBefore = 0;
};

TEST_F(TransitionFrameTest, CrossFadeBlendsTheOldSceneIntoTheNew) {
    BeginOnRed(0, 1000);
    EXPECT_EQ(0, GetTransitionPhase());
    EXPECT_EQ(liveBefore + 1, TheEngineState.layerManager.AllLive());
    // 250 of 1000 ms is phase 64, so the old scene has alpha 256 - 64 = 192: red comes to 192 and
    // blue to 255 - 192 = 63.
    Frame(250, Blue);
    EXPECT_TRUE(Near(Pixel(10, 10), 192, 0, 63)) << std::hex << Pixel(10, 10);
    Frame(500, Blue);
    EXPECT_TRUE(Near(Pixel(FrameWidth - 1, FrameHeight - 1), 128, 0, 127))
        << std::hex << Pixel(FrameWidth - 1, FrameHeight - 1);
    // A transition is over only when more than its duration has passed, hence 1001 and not 1000.
    Frame(1001, Blue);
    EXPECT_TRUE(Near(Pixel(0, 0), 0, 0, 255)) << std::hex << Pixel(0, 0);
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
}

// A script that ends a transition, finds it over and begins the next in one UpdateFrame
// gets the next: its starting picture is that frame, and the old one's goes with it.
TEST_F(TransitionFrameTest, BeginRightAfterTheWaitEndsRunsTheNextTransition) {
    constexpr uint32_t Green = 0xFF00FF00u;
    BeginOnRed(0, 1000);
    Frame(100, Blue);
    int waited = -1;
    Frame(200, Green, [&] {
        EndTransition();
        waited = WaitTransition();
        BeginTransition(400);
    });
    EXPECT_EQ(1, waited);
    EXPECT_EQ(0, WaitTransition());
    EXPECT_EQ(0, GetTransitionPhase());
    EXPECT_EQ(liveBefore + 1, TheEngineState.layerManager.AllLive());
    Frame(400, Blue);
    EXPECT_EQ(128, GetTransitionPhase());
    EXPECT_TRUE(Near(Pixel(10, 10), 0, 128, 127)) << std::hex << Pixel(10, 10);
    Frame(601, Blue);
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
}

class StencilWithoutDevice : public TransitionFrameTest,
                             public ::testing::WithParamInterface<int32_t> {};

// Without a device there is no stencil: the old scene stays whole, and the new one shows at
// the transition's end. No grey mask is ever drawn.
TEST_P(StencilWithoutDevice, OldSceneStaysUntilTheEnd) {
    BeginOnRed(GetParam(), 1000);
    // 995 ms is phase 254 (995 * 256 / 1000, rounded down), close to the end but still showing the
    // old scene.
    for (uint32_t time : {1u, 500u, 995u}) {
        Frame(time, Blue);
        EXPECT_EQ(Red, Pixel(0, 0) | 0xFF000000u) << time;
        EXPECT_EQ(Red, Pixel(FrameWidth / 2, FrameHeight - 1) | 0xFF000000u) << time;
        EXPECT_EQ(0, WaitTransition());
    }
    Frame(1001, Blue);
    EXPECT_EQ(Blue, Pixel(FrameWidth / 2, FrameHeight / 2) | 0xFF000000u);
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
}

// The upper bound is exclusive, so this runs types 1 to 8.
INSTANTIATE_TEST_SUITE_P(Types, StencilWithoutDevice, ::testing::Range(1, 9));

class NoEffect : public TransitionFrameTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NoEffect, NewSceneShowsAndTheTransitionKeepsItsTime) {
    BeginOnRed(GetParam(), 1000);
    Frame(500, Blue);
    EXPECT_EQ(Blue, Pixel(5, 5) | 0xFF000000u);
    EXPECT_EQ(128, GetTransitionPhase());
    EXPECT_EQ(0, WaitTransition());
    Frame(1001, Blue);
    EXPECT_EQ(1, WaitTransition());
}

// Values on both sides of the known types 0 to 8. 256 has a low byte of zero, so cutting it to
// eight bits would turn it into the cross-fade.
INSTANTIATE_TEST_SUITE_P(Types, NoEffect, ::testing::Values(9, 256, -1, INT_MIN, INT_MAX));

TEST_F(TransitionFrameTest, TransitionWithoutSnapshotStillStartsAndEnds) {
    // Only the snapshot is affected, as the root layer was made in SetUp. With no such module
    // there is no snapshot layer, and the live count stays at the baseline.
    SetLayerModule(L"NoSuchLayerModule");
    BeginOnRed(0, 1000);
    EXPECT_EQ(0, GetTransitionPhase());
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
    Frame(500, Blue);
    EXPECT_EQ(128, GetTransitionPhase());
    EXPECT_EQ(Blue, Pixel(5, 5) | 0xFF000000u);
    // At 900 ms the time is not yet up, so the end seen below comes from EndTransition alone.
    Frame(900, Blue, [] { EndTransition(); });
    EXPECT_EQ(1, WaitTransition());
    EXPECT_EQ(-1, GetTransitionPhase());
}

TEST_F(TransitionFrameTest, SnapshotIsTheFrameOfBeginTransition) {
    // Begun while the overlay would still be drawn: the step runs only from the next frame.
    Frame(0, Red, [] { BeginTransition(100); });
    EXPECT_EQ(0, GetTransitionPhase());
    Frame(100, Blue);
    // Phase 256 is reached at exactly 100 ms while WaitTransition still answers 0; one millisecond
    // later it answers 1.
    EXPECT_EQ(256, GetTransitionPhase());
    EXPECT_EQ(0, WaitTransition());
    Frame(101, Blue);
    EXPECT_EQ(1, WaitTransition());
}

TEST_F(TransitionFrameTest, TeardownDestroysTheSnapshotAndKeepsTheFlags) {
    BeginOnRed(0, 1000);
    Frame(100, Blue);
    steps.TearDownTransition();
    EXPECT_EQ(liveBefore, TheEngineState.layerManager.AllLive());
    EXPECT_EQ(0, WaitTransition());
    // 100 * 256 / 1000 is 25.6, rounded down. The phase still follows the clock although the layer
    // is gone.
    EXPECT_EQ(25, GetTransitionPhase());
    // A later run of the loop has no snapshot: it draws nothing and still ends on time.
    Frame(500, Blue);
    EXPECT_EQ(Blue, Pixel(5, 5) | 0xFF000000u);
    Frame(1001, Blue);
    EXPECT_EQ(1, WaitTransition());
}

// On the frame thread: the script begins a transition in frame 2 through the exports; the
// recording layer module, current from frame 1, logs the snapshot and every draw of it.
struct LoopRun {
    int32_t type;
    int stopAfter;
};
// The callback receives only a frame number, so Run leaves the type here before the loop starts.
LoopRun loopRun;

void __cdecl OnLoopFrame(int frame) {
    // Time advances 100 ms per frame whatever the real speed, which makes the phase of each frame
    // fixed.
    now = static_cast<uint32_t>(frame) * 100;
    AppendRecordingLayerLog(L"frame:" + std::to_wstring(frame));
    // By now the root layer exists as a built-in one, so the log records the snapshot and not the
    // root.
    if (frame == 1)
        SetLayerModule(L"RecordingLayer");
    if (frame == 2) {
        SetTransitionType(loopRun.type);
        BeginTransition(400);
    }
}

class TransitionLoopTest : public ::testing::Test {
protected:
    Watchdog watchdog{60000, "transition loop test"};
    TestHostWindow host;

    void SetUp() override {
        TheTransitionState.Reset();
        TheTransitionState.SetClock(&TestClock);
        // Run does not clear the log, so a second Run in one test would read the first one's
        // events too.
        ClearRecordingLayerLog();
    }
    void TearDown() override {
        SetLayerModule(L"");
        TheTransitionState.SetClock(nullptr);
        TheTransitionState.Reset();
    }

    // The frames and what happened to the snapshot, from frame 2 on.
    std::wstring Run(int32_t type, int stopAfter) {
        recording::Reset();
        loopRun = {type, stopAfter};
        SetScripterModule(L"RecordingScript.dll");
        SetSoundModule(L"RecordingSound.dll");
        SetLayerModule(L"");
        recording::Behaviour().stopAfterFrames = stopAfter;
        recording::Behaviour().onUpdateFrame = &OnLoopFrame;
        InitializeDesplay(host.Window(), 1);
        SetFrameSize(FrameWidth, FrameHeight);
        SetMaxFPS(500);
        int result = 0;
        host.Invoke([&] { result = InitializeScripter(0); });
        EXPECT_EQ(1, result);
        // The loop has to finish by itself before the scripter and the display are terminated, and
        // the log is read after both, so that freeing the snapshot is in it.
        EXPECT_TRUE(host.WaitForDestroy());
        host.Invoke([] {
            TerminateScripter();
            TerminateDesplay();
        });
        const std::wstring log = ReadRecordingLayerLog();
        std::wstring kept;
        bool fromFrame2 = false;
        for (size_t start = 0; start < log.size();) {
            const size_t end = log.find(L';', start);
            const std::wstring event = log.substr(start, end - start + 1);
            start = end + 1;
            // Stays true once set. Comparing with the semicolon keeps frame:20 from counting as
            // frame 2.
            fromFrame2 = fromFrame2 || event == L"frame:2;";
            for (const wchar_t* wanted :
                 {L"frame:", L"RecordingLayer:create", L"RecordingLayer:invoke:SetSurfaceType",
                  L"RecordingLayer:draw", L"RecordingLayer:free"})
                if (fromFrame2 && event.compare(0, std::wcslen(wanted), wanted) == 0)
                    kept += event;
        }
        return kept;
    }
};

const std::wstring Created = L"RecordingLayer:create(0,0,320,200);"
                             L"RecordingLayer:invoke:SetSurfaceType;";
const std::wstring Destroyed = L"RecordingLayer:free;";
// Source and destination are both the whole frame, so only the alpha tells one draw from another.
std::wstring Drawn(int alpha) {
    return L"RecordingLayer:draw(1,0,0,320,200,0,0,320,200," + std::to_wstring(alpha) + L");";
}

// Begun at 200 ms for 400 ms: frames 3 to 6 have phases 64, 128, 192 and 256, giving alphas 192,
// 128, 64 and 0. Frame 7 is past the end; it draws once more at 0 and then frees the snapshot.
TEST_F(TransitionLoopTest, CrossFadeFrameByFrame) {
    EXPECT_EQ(L"frame:2;" + Created + L"frame:3;" + Drawn(192) + L"frame:4;" + Drawn(128) +
                  L"frame:5;" + Drawn(64) + L"frame:6;" + Drawn(0) + L"frame:7;" + Drawn(0) +
                  Destroyed + L"frame:8;",
              Run(0, 8));
    EXPECT_EQ(1, WaitTransition());
}

// Frame 6 has phase 256 and draws nothing, yet the snapshot lives on until frame 7, when the time
// is over.
TEST_F(TransitionLoopTest, StencilTypeWithoutDeviceDrawsTheWholeOldSceneUntilTheEnd) {
    EXPECT_EQ(L"frame:2;" + Created + L"frame:3;" + Drawn(255) + L"frame:4;" + Drawn(255) +
                  L"frame:5;" + Drawn(255) + L"frame:6;frame:7;" + Destroyed + L"frame:8;",
              Run(3, 8));
}

TEST_F(TransitionLoopTest, UnknownTypeDrawsNothingAndEndsOnTime) {
    EXPECT_EQ(L"frame:2;" + Created + L"frame:3;frame:4;frame:5;frame:6;frame:7;" + Destroyed +
                  L"frame:8;",
              Run(9, 8));
    EXPECT_EQ(1, WaitTransition());
}

// Frame 4 is 200 ms into 400. The snapshot is freed as the loop ends, but the transition itself
// still counts as pending.
TEST_F(TransitionLoopTest, LoopEndingDuringATransitionDestroysTheSnapshot) {
    EXPECT_EQ(L"frame:2;" + Created + L"frame:3;" + Drawn(192) + L"frame:4;" + Drawn(128) +
                  Destroyed,
              Run(0, 4));
    EXPECT_EQ(0, WaitTransition());
}

} // namespace
