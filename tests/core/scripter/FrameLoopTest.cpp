// The frame loop against the engine's own state: one present per frame.
#include "BrackwenDisplay.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "TestHost.h"
#include "display/DisplayState.h"
#include "display/EngineLayers.h"
#include "framebuffer/FrameBuffer.h"
#include "layer/LayerCalls.h"
#include "threading/RecursiveLock.h"
#include "state/EngineState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <string>

namespace {

struct LoopCase {
    const wchar_t* script;
    int stopAfter;
    int frames;
    int buffering; // Direct3D draws with the texture layer plug-in
};

class FrameLoopTest : public ::testing::TestWithParam<LoopCase> {
protected:
    Watchdog watchdog{60000, "frame loop test"};
    TestHostWindow host;
};

TEST_P(FrameLoopTest, PacesAndPresentsOncePerFrame) {
    recording::Reset();
    SetScripterModule(GetParam().script);
    SetSoundModule(L"RecordingSound.dll");
    recording::Behaviour().stopAfterFrames = GetParam().stopAfter;
    SetLayerModule(L"");
    InitializeDesplay(host.Window(), GetParam().buffering);
    SetFrameSize(320, 200);
    SetMaxFPS(500);
    int result = 0;
    host.Invoke([&] { result = InitializeScripter(0); });
    ASSERT_EQ(1, result);
    EXPECT_EQ(GetParam().buffering, GetBufferingMode());
    ASSERT_TRUE(host.WaitForDestroy());
    host.Invoke([] { TerminateScripter(); });
    EXPECT_EQ(GetParam().frames, TheEngineState.frameStatistics.counter.load());
    // Nothing names the layers of the deleted frame buffer, and they are gone.
    EXPECT_EQ(nullptr, TheDisplayState.frameBuffer.load());
    EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
    EXPECT_EQ(nullptr, TheDisplayState.borderLayer.load());
    EXPECT_EQ(0, TheEngineState.layerManager.DefaultLive());
    TerminateDesplay();
}

INSTANTIATE_TEST_SUITE_P(Scripts, FrameLoopTest,
                         ::testing::Values(LoopCase{L"RecordingScript.dll", 1, 1, 1},
                                           LoopCase{L"NoUpdateScript.dll", 0, 1, 1},
                                           LoopCase{L"RecordingScript.dll", 5, 5, 1},
                                           LoopCase{L"RecordingScript.dll", 1, 1, 3},
                                           LoopCase{L"NoUpdateScript.dll", 0, 1, 3},
                                           LoopCase{L"RecordingScript.dll", 5, 5, 3}));

} // namespace

namespace {

// The root the script got in Initialize outlives the frame buffer that made it, and goes with
// the script at TerminateScripter.
TEST(RootLayerRule, TheScriptsRootStaysUntilTerminateScripter) {
    Watchdog watchdog{30000, "root layer rule"};
    TestHostWindow host(320, 200);
    recording::Reset();
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    InitializeDesplay(host.Window(), 1);
    SetWindowMode(0);
    SetFrameSize(320, 200);
    SetMaxFPS(200);
    int started = 0;
    host.Invoke([&] { started = InitializeScripter(0); });
    ASSERT_EQ(1, started);
    ASSERT_TRUE(recording::WaitFor("script", "UpdateFrame"));
    auto* root = reinterpret_cast<LayerRecord*>(recording::Calls("script", "Initialize")[0].b);
    ASSERT_NE(nullptr, root);
    LayerManager& layers = TheEngineState.layerManager;

    int released = 0;
    host.Invoke([&] { released = ReleaseFrameBuffer(); });
    EXPECT_EQ(1, released);
    EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
    EXPECT_TRUE(layers.IsRetired(root));
    // The script may go on drawing on it.
    RootLayerLock.Enter();
    EXPECT_EQ(320, LayerGetWidth(root));
    FillRectLayer(root, nullptr, 0xFF102030);
    GdiFlush();
    uint32_t** rows =
        reinterpret_cast<uint32_t**>(LayerInvoke(root, LAYER_COMMAND_GET_LINE_BUFFER));
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(0xFF102030u, rows[199][319]);
    RootLayerLock.Leave();

    host.Invoke([] { TerminateScripter(); });
    EXPECT_FALSE(layers.IsRetired(root));
    EXPECT_FALSE(layers.IsLive(root));
    EXPECT_EQ(0, layers.AllLive());
    TerminateDesplay();
}

} // namespace

namespace {

// Every step of a frame, noted with whether the noting thread holds RootLayerLock: the frame
// buffer's operations and the root's device context (the bands) through a frame buffer of
// the test, UpdateFrame through the script, and a thread of the test that takes the lock
// as soon as the frame lets it go.
void NoteStep(const char* step) {
    recording::Note(step, CurrentThreadHoldsRootLayerLock() ? 1 : 0);
}

HANDLE frameEnded = nullptr;
std::atomic<bool> probing{false};
LayerInvokeFunction rootInvoke = nullptr;

intptr_t BRACKWEN_CALL NotingInvoke(LayerRecord* layer, const wchar_t* command, intptr_t a,
                                    intptr_t b) {
    if (command && std::wcscmp(command, LAYER_COMMAND_GET_DC) == 0)
        NoteStep("band");
    return rootInvoke(layer, command, a, b);
}

class NotingFrameBuffer : public FrameBuffer {
public:
    NotingFrameBuffer() { bufferingMode = 1; }
    ~NotingFrameBuffer() override { RetireEngineRootLayer(rootLayer); }
    bool Create(HWND target, int width, int height) override {
        window = target;
        clientWidth = width;
        clientHeight = height;
        clientRect = mappedRect = {0, 0, width, height};
        frameRect = {0, 0, frameWidth, frameHeight};
        rootLayer = CreateEngineLayer(0, 0, frameWidth, frameHeight);
        if (!rootLayer)
            return false;
        rootInvoke = rootLayer->Invoke;
        rootLayer->Invoke = &NotingInvoke;
        return true;
    }
    bool Destroy() override { return false; }
    bool Notify() override { return false; }
    bool BeginDraw() override {
        NoteStep("BeginDraw");
        return true;
    }
    bool RenewDraw() override { return true; }
    bool EndDraw() override {
        NoteStep("EndDraw");
        if (probing)
            SetEvent(frameEnded);
        return true;
    }
    bool Update(LayerRecord* root) override {
        NoteStep(root == rootLayer ? "Update" : "Update of another root");
        return true;
    }
    bool BeginWindowModeChange() override { return false; }
    bool EndWindowModeChange() override { return false; }
};

DWORD WINAPI TakeTheLockAfterEachFrame(void*) {
    while (probing) {
        if (WaitForSingleObject(frameEnded, 100) != WAIT_OBJECT_0)
            continue;
        RootLayerLock.Enter();
        NoteStep("probe");
        RootLayerLock.Leave();
    }
    return 0;
}

TEST(FrameOrder, EachStepInItsPlaceWithTheLockWhereItBelongs) {
    Watchdog watchdog{30000, "frame order"};
    TestHostWindow host(320, 200);
    recording::Reset();
    recording::Behaviour().stopAfterFrames = 3;
    recording::Behaviour().onUpdateFrame = [](int) { NoteStep("UpdateFrame"); };
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    InitializeDesplay(host.Window(), 1);
    SetLayerModule(L"");
    SetMaxFPS(10);
    // The test's frame buffer takes the place CreateFrameBuffer gives one, with a frame smaller
    // than any desktop, so that there are bands; InitializeScripter then keeps it. Slots are
    // long enough that the probe gets the lock while the loop waits for the next one.
    auto* frameBuffer = new NotingFrameBuffer;
    frameBuffer->frameWidth = 160;
    frameBuffer->frameHeight = 100;
    frameBuffer->windowMode = 0;
    frameBuffer->enlargeMode = 0;
    ASSERT_TRUE(frameBuffer->Create(host.Window(), 320, 200));
    DisplayState& display = TheDisplayState;
    display.currentBufferingMode = display.requestedBufferingMode.load();
    display.currentWindowMode = display.requestedWindowMode.load();
    display.currentEnlargeMode = display.requestedEnlargeMode.load();
    LayerRecord* border = CreateEngineLayer(0, 0, 32, 32);
    FillEngineLayer(border, nullptr, 0xFF000000);
    display.borderLayer = border;
    display.rootLayer = frameBuffer->GetRootLayer();
    display.frameBuffer = frameBuffer;
    frameEnded = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    probing = true;
    HANDLE probe = CreateThread(nullptr, 0, &TakeTheLockAfterEachFrame, nullptr, 0, nullptr);

    int started = 0;
    host.Invoke([&] { started = InitializeScripter(0); });
    ASSERT_EQ(1, started);
    ASSERT_TRUE(host.WaitForDestroy());
    probing = false;
    WaitForSingleObject(probe, INFINITE);
    CloseHandle(probe);
    CloseHandle(frameEnded);

    // The root handed to Initialize is the frame buffer's.
    const auto initialize = recording::Calls("script", "Initialize");
    ASSERT_EQ(1u, initialize.size());
    ASSERT_NE(nullptr, TheDisplayState.frameBuffer.load());
    EXPECT_EQ(reinterpret_cast<intptr_t>(TheDisplayState.frameBuffer.load()->GetRootLayer()),
              initialize[0].b);
    EXPECT_EQ(reinterpret_cast<intptr_t>(TheDisplayState.rootLayer.load()), initialize[0].b);

    // Steps with the lock state ("+" held, "-" not); the bands collapse into one step.
    std::string steps;
    std::string last;
    for (const RecordedCall& c : recording::Calls()) {
        if (c.module != "host" || c.call == "WM_DESTROY" || c.call == "WM_QUIT")
            continue;
        const std::string step = c.call + (c.a ? "+" : "-");
        if (step == last && c.call == "band")
            continue;
        steps += step + " ";
        last = step;
    }
    // The probe runs when the lock is free while the loop waits for its slot: between a
    // frame's EndDraw and its Update. A frame that overran its slot (the first one may) leaves
    // no wait, and its probe then gets in during the next one; so the frames are checked
    // without the probes, and each probe for its place.
    std::string frames;
    std::string previous;
    int probes = 0;
    for (size_t at = 0; at < steps.size();) {
        const size_t end = steps.find(' ', at);
        const std::string step = steps.substr(at, end - at);
        at = end + 1;
        if (step == "probe+") {
            ++probes;
            EXPECT_TRUE(previous == "EndDraw+" || previous == "probe+")
                << "the lock was taken after " << previous << " in " << steps;
        } else {
            frames += step + " ";
        }
        previous = step;
    }
    const std::string frame = "BeginDraw+ UpdateFrame+ band+ EndDraw+ Update+ ";
    EXPECT_EQ(frame + frame + frame, frames);
    EXPECT_GE(probes, 1) << "the lock was never free between a frame's end and its present";

    host.Invoke([] { TerminateScripter(); });
    TerminateDesplay();
}

} // namespace
