// Device loss, failed resets and failing creation, through scripted Direct3D objects in front
// of the real ones (Wine loses no device by itself), and the one loss Wine does produce: a
// default-pool resource left over a reset.
#include "Direct3DFixture.h"
#include "SnapshotTransition.h"

#include "BrackwenDisplay.h"
#include "BrackwenSettings.h"
#include "direct3d/Direct3DCreate.h"
#include "display/DisplayState.h"
#include "state/EngineState.h"
#include "threading/LockGuard.h"
#include "transition/TransitionSteps.h"

#include <algorithm>

namespace {

int Count(const std::string& events, char event) {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// The device's reset, noted among the layers' events.
void NoteReset() {
    FakeTextureState& fake = Direct3DTest::Fake();
    if (fake.eventCount < static_cast<int>(sizeof fake.events))
        fake.events[fake.eventCount++] = 'D';
}

class DeviceLossTest : public Direct3DTest {
protected:
    void SetUp() override {
        Direct3DTest::SetUp();
        SetDirect3DCreate(CreateScriptedDirect3D);
        Script().onReset = NoteReset;
    }
    // A created frame buffer whose layers' events and the device's resets start now.
    FrameBufferDirect3D* Created() {
        if (Create() != 1)
            return nullptr;
        TakeEvents();
        Script().resetCalls = 0;
        return Frame();
    }
};

// A present that finds the device lost asks the window; the window's Notify waits while the
// device is lost, and resets it once it can: "Reset" to every layer, one device reset, then
// "Restore".
TEST_F(DeviceLossTest, LostDeviceIsResetOnceItCanBe) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    const int layers = TheEngineState.layerManager.AllLive();
    // A failed present posts WM_USER; the window's Notify does nothing while the device
    // says it is fine or lost.
    Script().present = D3DERR_DEVICELOST;
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    int notified = host.NotifyCount();
    EXPECT_EQ(0, UpdateFrameBuffer());
    EXPECT_TRUE(WaitForNotify(notified));
    Script().cooperativeLevel = D3DERR_DEVICELOST;
    notified = host.NotifyCount();
    EXPECT_EQ(0, UpdateFrameBuffer());
    EXPECT_TRUE(WaitForNotify(notified));
    Notify();
    EXPECT_EQ(0, Script().resetCalls);
    EXPECT_EQ("", TakeEvents());

    // Once it can be reset, the next failed present's notification resets it; the reset
    // device is fine again.
    Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
    Script().present.reset();
    Script().onReset = [] {
        NoteReset();
        Script().cooperativeLevel.reset();
    };
    notified = host.NotifyCount();
    EXPECT_EQ(0, UpdateFrameBuffer());
    EXPECT_TRUE(WaitForNotify(notified));
    EXPECT_EQ(1, Script().resetCalls);
    const std::string events = TakeEvents();
    EXPECT_EQ(std::string(layers, 'R') + "D" + std::string(layers, 'S'), events);
    EXPECT_FALSE(fb->DeviceLost());
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(1, UpdateFrameBuffer());
}

// A reset that fails is tried once per notification, logged with its reason, and leaves the
// device lost; "Reset" reaches the layers before every try (a layer made between two tries
// gives up its device resources too) and "Restore" only after the reset that worked.
TEST_F(DeviceLossTest, FailedResetIsTriedOncePerNotification) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    const int layers = TheEngineState.layerManager.AllLive();
    Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
    Script().resets = {D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL};
    int result = -1;
    host.Invoke([&] { result = NotifyFrameBuffer(); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, Script().resetCalls);
    EXPECT_TRUE(fb->DeviceLost());
    EXPECT_TRUE(Reported(L"Brackwen.Brackwen.FrameBufferDirect3D:デバイスリセット失敗 hr=8876086c "
                         L"メソッドの呼び出しが無効である。"));
    host.Invoke([&] { result = NotifyFrameBuffer(); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(2, Script().resetCalls);
    // The failed present posts a notification, which tries again.
    const int notified = host.NotifyCount();
    EXPECT_EQ(0, UpdateFrameBuffer());
    EXPECT_TRUE(WaitForNotify(notified));
    EXPECT_EQ(3, Script().resetCalls);

    Script().onReset = [] {
        NoteReset();
        Script().cooperativeLevel.reset();
    };
    host.Invoke([&] { result = NotifyFrameBuffer(); });
    EXPECT_EQ(1, result);
    EXPECT_EQ(4, Script().resetCalls);
    std::string tries;
    for (int attempt = 0; attempt < 4; ++attempt)
        tries += std::string(layers, 'R') + "D";
    EXPECT_EQ(tries + std::string(layers, 'S'), TakeEvents());
    EXPECT_FALSE(fb->DeviceLost());
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(1, UpdateFrameBuffer());
}

TEST_F(DeviceLossTest, OtherFailuresOfTheDeviceAreNoSuccess) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    Script().cooperativeLevel = D3DERR_DRIVERINTERNALERROR;
    int result = -1;
    host.Invoke([&] { result = NotifyFrameBuffer(); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, Script().resetCalls);
    EXPECT_EQ("", TakeEvents());
    EXPECT_EQ(0, UpdateFrameBuffer());
}

// Alt+Enter while the device is lost neither waits nor resets; the next notification after
// the device can be reset does the reset with the full-screen set and gives the style.
TEST_F(DeviceLossTest, WindowModeSwitchWhileLostFinishesAtTheNextNotification) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    Script().cooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_EQ(1, ChangeWindowMode(1));
    EXPECT_EQ(1, GetWindowMode());
    EXPECT_EQ(0, Script().resetCalls);
    EXPECT_TRUE(fb->DeviceLost());
    EXPECT_EQ(&fb->fullScreenParameters, fb->currentParameters);
    EXPECT_FALSE(GetWindowLongW(host.Window(), GWL_STYLE) & WS_POPUP);

    Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
    Script().onReset = [] {
        NoteReset();
        Script().cooperativeLevel.reset();
    };
    Notify();
    EXPECT_EQ(1, Script().resetCalls);
    EXPECT_FALSE(fb->DeviceLost());
    EXPECT_TRUE(GetWindowLongW(host.Window(), GWL_STYLE) & WS_POPUP);
    const std::string events = TakeEvents();
    EXPECT_EQ(1, Count(events, 'D'));
    EXPECT_LT(events.rfind('R'), events.find('D'));
    EXPECT_LT(events.find('D'), events.find('S'));
    EXPECT_EQ(1, ChangeWindowMode(0));
    EXPECT_EQ(2, Script().resetCalls);
    EXPECT_FALSE(fb->DeviceLost());
}

// A default-pool resource alive over a reset makes the real device refuse it: the game goes
// on without a device until the resource is gone, then resets at the next notification.
TEST_F(DeviceLossTest, ResourceHeldOverAResetLeavesTheDeviceLostWithoutHanging) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    IDirect3DTexture9* held = nullptr;
    ASSERT_TRUE(SUCCEEDED(fb->device->CreateTexture(
        64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &held, nullptr)));
    EXPECT_EQ(1, ChangeWindowMode(1));
    EXPECT_TRUE(fb->DeviceLost());
    EXPECT_GE(Script().resetCalls, 1);
    EXPECT_TRUE(Reported(L"デバイスリセット失敗 hr=8876086c"));
    EXPECT_EQ(0, UpdateFrameBuffer());
    EXPECT_EQ(0, Count(TakeEvents(), 'S'));

    held->Release();
    Notify();
    EXPECT_FALSE(fb->DeviceLost());
    EXPECT_GE(Count(TakeEvents(), 'S'), 1);
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(1, UpdateFrameBuffer());
    EXPECT_EQ(1, ChangeWindowMode(0));
    EXPECT_FALSE(fb->DeviceLost());
}

// While a reset has failed, the device is asked only whether it can be reset and to reset:
// a frame, a stencil transition's step and releasing the frame buffer draw nothing on it.
TEST_F(DeviceLossTest, LostDeviceIsOnlyTestedAndReset) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    TransitionLayers transition;
    BeginSnapshotTransition(transition, 1280, 720);
    ASSERT_NE(nullptr, transition.snapshot);

    Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
    Script().resets = {D3DERR_INVALIDCALL, D3DERR_INVALIDCALL};
    int result = -1;
    host.Invoke([&] { result = NotifyFrameBuffer(); });
    EXPECT_EQ(0, result);
    ASSERT_TRUE(fb->DeviceLost());
    Script().drawCalls = 0;

    // The frame buffer's own part of a frame (the border bands are the layer module's draws).
    {
        LockGuard guard(RootLayerLock);
        EXPECT_FALSE(fb->BeginDraw());
        StepTransition(transition);
        EXPECT_FALSE(fb->EndDraw());
    }
    // The failed present asks the window, whose reset fails again.
    const int notified = host.NotifyCount();
    EXPECT_EQ(0, UpdateFrameBuffer());
    EXPECT_TRUE(WaitForNotify(notified));
    EXPECT_EQ(2, Script().resetCalls);
    EXPECT_TRUE(fb->DeviceLost());
    EndSnapshotTransition(transition);
    EXPECT_EQ(1, ReleaseFrameBuffer());
    EXPECT_EQ(0, Script().drawCalls);
}

// The bands around the frame are drawn only in a frame that is drawn: not after a failed
// reset, not by a frame begun before a loss that came meanwhile, not without BeginDraw. The
// stand-in module draws whatever it is asked to, so only the display's own test keeps the bands
// off.
TEST_F(DeviceLossTest, BandsAreDrawnOnlyInAFrameThatIsDrawn) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    // A 1280 x 720 frame on the 1920 x 1080 screen has bands on all four sides.
    int before = Fake().draws;
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(before + 4, Fake().draws);
    EXPECT_EQ(1, UpdateFrameBuffer());
    // Nor without a frame begun: there is no scene to draw them in.
    before = Fake().draws;
    EndDrawFrameBuffer();
    EXPECT_EQ(before, Fake().draws);

    for (bool begunBeforeTheLoss : {true, false}) {
        SCOPED_TRACE(begunBeforeTheLoss ? "begun before the loss" : "begun during the loss");
        if (begunBeforeTheLoss) {
            ASSERT_EQ(1, BeginDrawFrameBuffer());
        }
        Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
        Script().resets = {D3DERR_INVALIDCALL};
        int result = -1;
        host.Invoke([&] { result = NotifyFrameBuffer(); });
        EXPECT_EQ(0, result);
        ASSERT_TRUE(fb->DeviceLost());
        if (!begunBeforeTheLoss) {
            EXPECT_EQ(0, BeginDrawFrameBuffer());
        }
        before = Fake().draws;
        EXPECT_EQ(0, EndDrawFrameBuffer());
        EXPECT_EQ(before, Fake().draws);

        Script().onReset = [] {
            NoteReset();
            Script().cooperativeLevel.reset();
        };
        Notify();
        ASSERT_FALSE(fb->DeviceLost());
        Script().onReset = NoteReset;
    }
}

enum class Failure { NoDirect3D, NoDevice, NoCaps, NoTextureSize, NoLayerModule };

struct CreationCase {
    Failure failure;
    const wchar_t* message;
};

TEST_F(DeviceLossTest, CreationFailsWithoutADeviceAndSaysWhy) {
    const CreationCase cases[] = {
        {Failure::NoDirect3D, L"フレームバッファの作成に失敗しました"},
        {Failure::NoDevice, L"Brackwen.Brackwen.FrameBufferDirect3D:デバイスが対応していません"},
        {Failure::NoCaps,
         L"Brackwen.Brackwen.FrameBufferDirect3D:デバイス能力の取得に失敗しました"},
        {Failure::NoTextureSize, L"デバイスのテクスチャ最大サイズが 0 です"},
        {Failure::NoLayerModule, L"ルートレイヤーを作成できません"},
    };
    for (const CreationCase& c : cases) {
        Script() = DeviceScript();
        Script().noDirect3D = c.failure == Failure::NoDirect3D;
        Script().failCreateDevice = c.failure == Failure::NoDevice;
        Script().failCaps = c.failure == Failure::NoCaps;
        if (c.failure == Failure::NoTextureSize)
            Script().maxTextureSize = 0;
        SetPluginPath(c.failure == Failure::NoLayerModule ? L"./no-such-folder/"
                                                          : L"./plugin-fake/");
        SetLayerModule(L"");
        Messages().clear();
        const int live = TheEngineState.layerManager.AllLive();
        EXPECT_EQ(0, Create()) << static_cast<int>(c.failure);
        EXPECT_EQ(nullptr, TheDisplayState.frameBuffer.load());
        EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
        EXPECT_EQ(live, TheEngineState.layerManager.AllLive());
        EXPECT_STREQ(L"", GetLayerModule()) << "the setting stays";
        EXPECT_TRUE(Reported(c.message)) << static_cast<int>(c.failure);
        EXPECT_TRUE(Reported(L"フレームバッファの作成に失敗しました"));
        EXPECT_EQ(0, BeginDrawFrameBuffer());
        EXPECT_EQ(0, EndDrawFrameBuffer());
        EXPECT_EQ(0, UpdateFrameBuffer());
        EXPECT_EQ(0, NotifyFrameBuffer());
        if (c.failure == Failure::NoDevice) {
            using Try = std::pair<D3DDEVTYPE, DWORD>;
            const DWORD mt = D3DCREATE_MULTITHREADED;
            const std::vector<Try> expected = {
                {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | mt},
                {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | mt},
                {D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING | mt},
                {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | mt}};
            EXPECT_EQ(expected, Script().createTries);
        }
    }
    // The same display then makes a frame buffer once the device can be made.
    Script() = DeviceScript();
    SetPluginPath(L"./plugin-fake/");
    EXPECT_EQ(1, Create());
}

} // namespace
