// Device loss with the real texture layer plug-in as the layer module: the root layer, the
// border bands and the script's layers are Pellumar's, as in the game. Losses come from
// scripted Direct3D objects in front of the real ones, and from the one loss Wine produces
// itself (a default-pool resource alive over a reset).
#include "BackBuffer.h"
#include "Direct3DFixture.h"
#include "SnapshotTransition.h"

#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "direct3d/Direct3DCreate.h"
#include "display/DisplayState.h"
#include "display/WindowCalls.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"
#include "threading/LockGuard.h"
#include "transition/TransitionSteps.h"

#include <functional>

namespace {

constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF2040E0u;
constexpr uint32_t Green = 0xFF00FF00u;

LayerRecord* Root() {
    return TheDisplayState.rootLayer;
}

// A layer of the current module (Pellumar), of the given surface type, filled with colour.
LayerRecord* Filled(int width, int height, uint32_t colour, intptr_t surfaceType = 0) {
    LayerRecord* layer = CreateLayer(nullptr, 0, 0, width, height);
    if (layer && surfaceType)
        LayerInvoke(layer, LAYER_COMMAND_SET_SURFACE_TYPE, surfaceType);
    if (layer)
        FillRectLayer(layer, nullptr, colour);
    return layer;
}

// What one frame showed, read from the back buffer before it was presented.
struct Shown {
    bool begun = false, ended = false, presented = false;
    UINT width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The pixel that shows the frame point (x, y) through the mapped rectangle.
    uint32_t At(const FrameBufferDirect3D* fb, int x, int y) const {
        const RECT m = fb->mappedRect;
        const int bx = m.left + x * (m.right - m.left) / fb->frameWidth;
        const int by = m.top + y * (m.bottom - m.top) / fb->frameHeight;
        return pixels.empty() ? 0 : pixels[by * width + bx] & 0xFFFFFF;
    }
};

class PellumarDeviceLossTest : public Direct3DTest {
public:
    PellumarDeviceLossTest() { pluginFolder = L"./plugin/"; }

protected:
    void SetUp() override {
        Direct3DTest::SetUp();
        SetDirect3DCreate(CreateScriptedDirect3D);
    }
    void TearDown() override {
        for (LayerRecord* layer : {picture, target})
            DestroyLayer(layer);
        Direct3DTest::TearDown();
    }
    // A frame buffer with a picture (a managed texture) and a filled render target.
    FrameBufferDirect3D* Created() {
        if (Create() != 1)
            return nullptr;
        picture = Filled(64, 64, Red);
        target = Filled(64, 64, Blue, SurfaceRenderTarget);
        Script().resetCalls = 0;
        return Frame();
    }
    // One reset refused: the device waits for the next.
    void RefuseTheReset() {
        Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
        Script().resets = {D3DERR_INVALIDCALL};
        int result = -1;
        host.Invoke([&] { result = NotifyFrameBuffer(); });
        EXPECT_EQ(0, result);
        EXPECT_TRUE(Frame()->DeviceLost());
    }
    // One frame as the frame loop draws it: the root filled in part, the two layers, the
    // bands of EndDrawFrameBuffer; the back buffer is read before the present.
    Shown DrawFrame() {
        Shown shown;
        shown.begun = BeginDrawFrameBuffer() == 1;
        const RECT area = {300, 10, 340, 50};
        fill = FillRectLayer(Root(), &area, Green);
        DrawLayerXY(Root(), picture, 10, 10);
        DrawLayerXYWH(Root(), target, 100, 10, 64, 64, 0, 0, 64, 64);
        shown.ended = EndDrawFrameBuffer() == 1;
        if (shown.begun && shown.ended)
            shown.pixels = ReadBackBuffer(Frame()->device, shown.width, shown.height);
        shown.presented = UpdateFrameBuffer() == 1;
        return shown;
    }

    LayerRecord* picture = nullptr;
    LayerRecord* target = nullptr;
    int fill = -1;
};

// How the device is lost, and how the cause goes away.
struct LossCase {
    const char* name;
    std::function<void(IDirect3DDevice9* device, IDirect3DTexture9*& held)> lose;
    std::function<void(IDirect3DTexture9*& held)> mend;
    // The window mode the loss leaves.
    int windowMode;
};

void ResetClearsTheLoss() {
    Script().onReset = [] { Script().cooperativeLevel.reset(); };
}

const LossCase LossCases[] = {
    {"present finds the device lost",
     [](IDirect3DDevice9*, IDirect3DTexture9*&) {
         Script().present = D3DERR_DEVICELOST;
         Script().cooperativeLevel = D3DERR_DEVICELOST;
     },
     [](IDirect3DTexture9*&) {
         Script().present.reset();
         Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
         ResetClearsTheLoss();
     },
     0},
    {"the reset is refused",
     [](IDirect3DDevice9*, IDirect3DTexture9*&) {
         Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
         Script().resets.assign(100, D3DERR_INVALIDCALL);
     },
     [](IDirect3DTexture9*&) {
         Script().resets.clear();
         ResetClearsTheLoss();
     },
     0},
    {"a default-pool texture outlives the reset of a mode switch",
     [](IDirect3DDevice9* device, IDirect3DTexture9*& held) {
         device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                               &held, nullptr);
         ChangeWindowMode(1);
     },
     [](IDirect3DTexture9*& held) {
         held->Release();
         held = nullptr;
     },
     1},
    {"a mode switch while the device is lost",
     [](IDirect3DDevice9*, IDirect3DTexture9*&) {
         Script().cooperativeLevel = D3DERR_DEVICELOST;
         ChangeWindowMode(1);
     },
     [](IDirect3DTexture9*&) {
         Script().cooperativeLevel = D3DERR_DEVICENOTRESET;
         ResetClearsTheLoss();
     },
     1},
};

// During a loss a whole frame runs through Pellumar (the script's draws, a fill of the root,
// the bands) and not one of them reaches the device; once the cause is gone, one
// notification brings the device back and the frame shows every layer again.
TEST_F(PellumarDeviceLossTest, NothingDrawsOnADeviceThatCannotDrawAndTheFrameComesBack) {
    for (const LossCase& loss : LossCases) {
        SCOPED_TRACE(loss.name);
        FrameBufferDirect3D* fb = Created();
        ASSERT_NE(nullptr, fb);
        IDirect3DTexture9* held = nullptr;
        loss.lose(fb->device, held);
        // The failed present asks the window, which cannot reset the device yet.
        int notified = host.NotifyCount();
        EXPECT_EQ(0, UpdateFrameBuffer());
        EXPECT_TRUE(WaitForNotify(notified));
        ASSERT_TRUE(fb->DeviceLost());

        Script().drawCalls = 0;
        const Shown lost = DrawFrame();
        EXPECT_FALSE(lost.begun);
        EXPECT_FALSE(lost.ended);
        EXPECT_FALSE(lost.presented);
        EXPECT_EQ(0, fill) << "the root is not filled while the device cannot draw";
        EXPECT_EQ(0, Script().drawCalls);

        loss.mend(held);
        notified = host.NotifyCount();
        Notify();
        EXPECT_FALSE(fb->DeviceLost());
        EXPECT_EQ(loss.windowMode, GetWindowMode());
        const Shown back = DrawFrame();
        EXPECT_TRUE(back.begun && back.ended && back.presented);
        EXPECT_EQ(1, fill);
        EXPECT_EQ(Red & 0xFFFFFF, back.At(fb, 42, 42));
        EXPECT_EQ(Blue & 0xFFFFFF, back.At(fb, 132, 42)) << "the render target comes back";
        EXPECT_EQ(Green & 0xFFFFFF, back.At(fb, 320, 30));

        if (loss.windowMode != 0)
            ChangeWindowMode(0);
        EXPECT_FALSE(fb->DeviceLost());
        for (LayerRecord** layer : {&picture, &target}) {
            DestroyLayer(*layer);
            *layer = nullptr;
        }
        ASSERT_EQ(1, ReleaseFrameBuffer());
        ResetScript();
        SetDirect3DCreate(CreateScriptedDirect3D);
    }
}

// What a script or the frame loop makes while the device waits for its reset: each holds a
// default-pool texture.
struct MadeDuringLoss {
    const char* name;
    // Makes it and returns what to destroy afterwards.
    std::function<std::function<void()>()> make;
};

const MadeDuringLoss MadeDuringLossCases[] = {
    {"a render target",
     [] {
         LayerRecord* layer = Filled(64, 64, Blue, SurfaceRenderTarget);
         return std::function<void()>([layer] { DestroyLayer(layer); });
     }},
    {"a back-buffer copy",
     [] {
         LayerRecord* layer = Filled(64, 64, Blue, SurfaceBackBufferCopy);
         return std::function<void()>([layer] { DestroyLayer(layer); });
     }},
    {"a transition's starting picture",
     [] {
         auto* transition = new TransitionLayers();
         BeginSnapshotTransition(*transition, 1280, 720);
         return std::function<void()>([transition] {
             EndSnapshotTransition(*transition);
             delete transition;
         });
     }},
};

// A reset fails, refused by the scripted device or by the real one over a default-pool
// texture left alive; then, before the next try, a layer with a default-pool texture of its
// own is made. Once the cause of the failure is gone, the next notification brings the device
// back.
TEST_F(PellumarDeviceLossTest, ALayerMadeWhileTheResetWaitsDoesNotKeepTheDeviceLost) {
    for (bool real : {false, true}) {
        for (const MadeDuringLoss& made : MadeDuringLossCases) {
            SCOPED_TRACE(made.name);
            SCOPED_TRACE(real ? "the real device refused the reset" : "the reset was refused");
            FrameBufferDirect3D* fb = Created();
            ASSERT_NE(nullptr, fb);
            IDirect3DTexture9* held = nullptr;
            if (real) {
                ASSERT_TRUE(SUCCEEDED(fb->device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET,
                                                                D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                                &held, nullptr)));
                ChangeWindowMode(1);
            } else {
                RefuseTheReset();
            }
            ASSERT_TRUE(fb->DeviceLost());

            const std::function<void()> destroy = made.make();
            if (real)
                held->Release();
            else
                Script().cooperativeLevel.reset();
            Messages().clear();
            int result = -1;
            host.Invoke([&] { result = NotifyFrameBuffer(); });
            EXPECT_EQ(1, result);
            EXPECT_FALSE(fb->DeviceLost());
            EXPECT_FALSE(Reported(L"デバイスリセット失敗"));
            const Shown back = DrawFrame();
            EXPECT_TRUE(back.begun && back.ended && back.presented);
            EXPECT_EQ(Blue & 0xFFFFFF, back.At(fb, 132, 42));

            destroy();
            if (real)
                ChangeWindowMode(0);
            for (LayerRecord** layer : {&picture, &target}) {
                DestroyLayer(*layer);
                *layer = nullptr;
            }
            ASSERT_EQ(1, ReleaseFrameBuffer());
            ResetScript();
            SetDirect3DCreate(CreateScriptedDirect3D);
        }
    }
}

// A transition running over a loss: its step draws nothing while the reset waits, its
// starting picture (a default-pool copy of the back buffer) does not block the reset, and
// the steps draw again after it. Releasing the frame buffer during a loss asks nothing of the
// device either.
TEST_F(PellumarDeviceLossTest, ATransitionAndAReleaseDuringALossAskNothingOfTheDevice) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    TransitionLayers transition;
    BeginSnapshotTransition(transition, 1280, 720);
    ASSERT_NE(nullptr, transition.snapshot);
    const auto stepFrame = [&] {
        LockGuard guard(RootLayerLock);
        const int begun = BeginDrawFrameBuffer();
        DrawLayerXY(Root(), picture, 10, 10);
        StepTransition(transition);
        return begun + EndDrawFrameBuffer();
    };

    RefuseTheReset();
    Script().drawCalls = 0;
    EXPECT_EQ(0, stepFrame());
    EXPECT_EQ(0, Script().drawCalls);
    Script().cooperativeLevel.reset();
    int result = -1;
    host.Invoke([&] { result = NotifyFrameBuffer(); });
    EXPECT_EQ(1, result);
    EXPECT_FALSE(fb->DeviceLost());
    EXPECT_EQ(2, stepFrame());
    EXPECT_GT(Script().drawCalls, 0);
    EXPECT_EQ(1, UpdateFrameBuffer());

    RefuseTheReset();
    Script().drawCalls = 0;
    EndSnapshotTransition(transition);
    for (LayerRecord** layer : {&picture, &target}) {
        DestroyLayer(*layer);
        *layer = nullptr;
    }
    EXPECT_EQ(1, ReleaseFrameBuffer());
    Notify();
    EXPECT_EQ(0, Script().drawCalls);
}

// The everyday way into a deferred reset: the script re-creates the frame buffer inside
// UpdateFrame, which leaves the new device's reset to the window's next notification, and
// makes a render target in the same frame. The device comes back and the frames show it;
// the shown overlay, whose layer the first device made, takes nothing down.
namespace recreation {
int recreatedAt = 0, recoveredAt = 0;
DWORD started = 0;
uint32_t shownTarget = 0, shownPicture = 0;
LayerRecord* picture = nullptr;
LayerRecord* target = nullptr;

FrameBufferDirect3D* Current() {
    return dynamic_cast<FrameBufferDirect3D*>(TheDisplayState.frameBuffer.load());
}

void __cdecl Frame(int frame) {
    if (frame == 1)
        started = GetTickCount();
    if (frame == 3) {
        ReleaseFrameBuffer();
        CreateFrameBuffer();
        target = Filled(64, 64, Blue, SurfaceRenderTarget);
        picture = Filled(64, 64, Red);
        recreatedAt = frame;
    }
    FrameBufferDirect3D* fb = Current();
    if (recreatedAt && Root()) {
        DrawLayerXY(Root(), picture, 10, 10);
        DrawLayerXYWH(Root(), target, 100, 10, 64, 64, 0, 0, 64, 64);
    }
    if (frame > recreatedAt && recreatedAt && !recoveredAt && fb && !fb->DeviceLost())
        recoveredAt = frame;
    const bool seen = recoveredAt && frame >= recoveredAt + 3;
    if (seen && fb) {
        UINT width = 0, height = 0;
        const std::vector<uint32_t> pixels = ReadBackBuffer(fb->device, width, height);
        if (width >= 200 && height >= 50) {
            shownPicture = pixels[42 * width + 42] & 0xFFFFFF;
            shownTarget = pixels[42 * width + 132] & 0xFFFFFF;
        }
    }
    // Unpaced frames leave the program's thread, which does the reset, some time.
    Sleep(1);
    if (seen || GetTickCount() - started > 20000) {
        recording::Behaviour().stopAfterFrames = frame;
        for (LayerRecord** layer : {&picture, &target}) {
            DestroyLayer(*layer);
            *layer = nullptr;
        }
    }
}
} // namespace recreation

TEST_F(PellumarDeviceLossTest, FrameBufferRecreatedInsideUpdateFrameComesBackWithARenderTarget) {
    recording::Reset();
    SetScripterModule(L"RecordingScript.dll");
    SetSoundModule(L"RecordingSound.dll");
    recording::Behaviour().onUpdateFrame = &recreation::Frame;
    // The overlay's layer is made when the loop starts, on the first device.
    SetDebugInfoFlag(0, 1);
    SetDebugInfoLocation(800, 400);
    SetFrameSize(1280, 720);
    SetMaxFPS(0);
    int result = 0;
    host.Invoke([&] { result = InitializeScripter(0); });
    ASSERT_EQ(1, result);
    EXPECT_TRUE(host.WaitForDestroy(60000));
    host.Invoke([] { TerminateScripter(); });
    EXPECT_EQ(3, recreation::recreatedAt);
    EXPECT_GT(recreation::recoveredAt, 3) << "the device never came back";
    EXPECT_EQ(Red & 0xFFFFFF, recreation::shownPicture);
    EXPECT_EQ(Blue & 0xFFFFFF, recreation::shownTarget);
    SetDebugInfoFlag(0, 0);
    SetDebugInfoLocation(0, 0);
    recording::Reset();
}

// A layer made before the frame buffer was made again holds a texture of the old device:
// drawn onto the new root it draws nothing, and the new device goes on. The debug overlay's
// layer, made when the frame loop starts, is such a layer once a script has made the frame
// buffer again.
TEST_F(PellumarDeviceLossTest, ALayerOfAnEarlierDeviceIsNotDrawnOnTheNewOne) {
    FrameBufferDirect3D* fb = Created();
    ASSERT_NE(nullptr, fb);
    ASSERT_EQ(1, ReleaseFrameBuffer());
    ASSERT_EQ(1, Create());
    fb = Frame();
    LayerRecord* fresh = Filled(64, 64, Green);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(1, BeginDrawFrameBuffer());
        EXPECT_EQ(0, LayerDraw(picture, Root(), 10, 10, 64, 64, 0, 0, 64, 64));
        // A render target is made again on the new device by the "Restore" of its reset.
        LayerDraw(target, Root(), 100, 10, 64, 64, 0, 0, 64, 64);
        EXPECT_EQ(1, LayerDraw(fresh, Root(), 200, 10, 64, 64, 0, 0, 64, 64));
        ASSERT_EQ(1, EndDrawFrameBuffer());
        EXPECT_EQ(1, UpdateFrameBuffer());
    }
    UINT width = 0, height = 0;
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    DrawLayerXY(Root(), picture, 10, 10);
    DrawLayerXY(Root(), fresh, 200, 10);
    const std::vector<uint32_t> pixels = ReadBackBuffer(fb->device, width, height);
    ASSERT_EQ(1, EndDrawFrameBuffer());
    ASSERT_EQ(1280u, width);
    EXPECT_EQ(0u, pixels[42 * width + 42] & 0xFFFFFF);
    EXPECT_EQ(Green & 0xFFFFFF, pixels[42 * width + 232] & 0xFFFFFF);
    DestroyLayer(fresh);
}

// The root is the frame: a fill of it shows in the frame, placed by the frame transform, and
// without a rectangle covers the whole frame.
TEST_F(PellumarDeviceLossTest, FillingTheRootFillsTheFrameWhereItIsShown) {
    // 640 x 360 in the 1280 x 720 client: every frame pixel is 2 x 2.
    ASSERT_EQ(1, Create(640, 360));
    FrameBufferDirect3D* fb = Frame();
    ASSERT_NE(nullptr, fb);
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    const RECT area = {10, 20, 30, 40};
    EXPECT_EQ(1, FillRectLayer(Root(), &area, Green));
    UINT width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadBackBuffer(fb->device, width, height);
    ASSERT_EQ(1280u, width);
    const auto at = [&](int x, int y) { return pixels[y * width + x] & 0xFFFFFF; };
    const struct {
        int x, y;
        uint32_t colour;
    } expected[] = {{20, 40, 0x00FF00}, {59, 79, 0x00FF00}, {19, 40, 0},
                    {60, 79, 0},        {20, 39, 0},        {59, 80, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(e.colour, at(e.x, e.y)) << e.x << ", " << e.y;

    EXPECT_EQ(1, FillRectLayer(Root(), nullptr, Blue));
    pixels = ReadBackBuffer(fb->device, width, height);
    for (const auto& corner : {std::pair<int, int>{0, 0}, {1279, 0}, {0, 719}, {1279, 719}})
        EXPECT_EQ(Blue & 0xFFFFFF, at(corner.first, corner.second));
    EXPECT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(1, UpdateFrameBuffer());
}

// A frame buffer that goes leaves nothing on its device: the root the script may still hold
// gives up its whole texture, so the device goes with the frame buffer, cycle after cycle.
TEST_F(PellumarDeviceLossTest, AReleasedFrameBufferLetsItsDeviceGo) {
    // The real objects: a texture holds the real device, not the scripted one in front.
    ResetScript();
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(1, Create());
        LayerRecord* root = Root();
        IDirect3DDevice9* device = Frame()->device;
        device->AddRef();
        ASSERT_EQ(1, ReleaseFrameBuffer());
        // The device goes on the window's thread, at its next notification.
        Notify();
        EXPECT_FALSE(WindowCalls::Pending());
        EXPECT_EQ(0u, device->Release()) << "the device outlived its frame buffer";
        EXPECT_EQ(0, LayerGetWidth(root));
        EXPECT_EQ(0, LayerGetHeight(root));
    }
}

} // namespace
