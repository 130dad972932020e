// The Direct3D frame buffer on a real device under a real window.
#include "BackBuffer.h"
#include "ClientPixels.h"
#include "Direct3DFixture.h"

#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "direct3d/LayerDeviceManager.h"
#include "display/DisplayState.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"
#include "threading/RecursiveLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using FrameBufferDirect3DTest = Direct3DTest;

bool Contains(const d3d9::D3d9Manager::List<D3DFORMAT>& list, D3DFORMAT format) {
    return list.Contains(format);
}

// Checks the frame buffer's fields first, then the root layer, then the manager the layer module
// keeps. The asserts on null pointers stop the test before the lines that follow them would read
// through one.
TEST_F(FrameBufferDirect3DTest, CreatesTheDeviceAndARenderTargetRootOfTheTextureLayers) {
    ASSERT_EQ(1, Create());
    FrameBufferDirect3D* fb = Frame();
    ASSERT_NE(nullptr, fb);
    EXPECT_EQ(3, GetBufferingMode());
    EXPECT_STREQ(L"Pellumar", GetLayerModule());
    ASSERT_NE(nullptr, fb->device);
    EXPECT_TRUE(fb->initialized);
    EXPECT_EQ(D3DDEVTYPE_HAL, fb->deviceType);
    // Compared for equality, so the field holds the vertex processing choice alone, even though
    // the device is asked for with D3DCREATE_MULTITHREADED as well.
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING), fb->behaviourFlags);
    EXPECT_EQ(fb->displayMode.Format, fb->backBufferFormat);
    EXPECT_NE(nullptr, fb->renderTarget);
    EXPECT_NE(nullptr, fb->systemTexture);
    EXPECT_NE(nullptr, fb->sprite);
    EXPECT_NE(nullptr, fb->backBuffer);
    // An address check: currentParameters points at one of the two sets inside the frame buffer
    // itself, and which one it points at tells the window mode.
    EXPECT_EQ(&fb->windowedParameters, fb->currentParameters);

    LayerRecord* root = TheDisplayState.rootLayer;
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root, fb->GetRootLayer());
    // The root's sides are 2048 while the default frame's back buffer is 1280 x 720, so the root's
    // size must not be taken for the frame's.
    EXPECT_EQ(2048, LayerGetWidth(root));
    EXPECT_EQ(2048, LayerGetHeight(root));
    EXPECT_GE(Fake().liveTargets, 1);
    EXPECT_EQ(0, Fake().nullManagers);
    EXPECT_NE(std::string::npos, TakeEvents().find('T'));

    // The manager the module keeps answers for this frame buffer.
    d3d9::ID3d9Manager& kept = d3d9::LayerModulesDeviceManager();
    EXPECT_EQ(fb->device, kept.GetDevice());
    EXPECT_EQ(root, kept.GetRootLayer());
    // Without a preferred format the back buffer class answers the format chosen at creation,
    // which the check above ties to the display mode's.
    EXPECT_EQ(fb->backBufferFormat, kept.SelectFormat(FormatClassBackBuffer, D3DFMT_UNKNOWN));
}

TEST_F(FrameBufferDirect3DTest, CapabilitiesAndFormatListsOfTheAdapter) {
    ASSERT_EQ(1, Create());
    FrameBufferDirect3D* fb = Frame();
    ASSERT_NE(nullptr, fb);
    EXPECT_GE(fb->displayModes.count, 1u);
    // The list of modes begins with one in the current display format, so entry 0 can be read once
    // the count is at least 1.
    EXPECT_EQ(fb->displayMode.Format, fb->displayModes.entries[0].Format);
    EXPECT_TRUE(Contains(fb->textureFormats, D3DFMT_A8R8G8B8));
    EXPECT_TRUE(Contains(fb->targetFormats, D3DFMT_A8R8G8B8));
    EXPECT_TRUE(Contains(fb->depthFormats, D3DFMT_D24S8));
    // The counter-check: a colour format must not turn up among the depth formats, which a list
    // that took in whatever it was offered would fail.
    EXPECT_FALSE(Contains(fb->depthFormats, D3DFMT_A8R8G8B8));
    EXPECT_EQ(D3DFMT_A8R8G8B8, fb->SelectFormat(FormatClassTexture32, D3DFMT_UNKNOWN));
    EXPECT_EQ(D3DFMT_D24S8, fb->SelectFormat(FormatClassDepthStencil, D3DFMT_UNKNOWN));
    EXPECT_EQ(D3DFMT_A8R8G8B8, fb->SelectFormat(FormatClassTarget32, D3DFMT_UNKNOWN));

    D3DCAPS9 caps = {};
    ASSERT_TRUE(SUCCEEDED(fb->device->GetDeviceCaps(&caps)));
    DeviceInfo info;
    ASSERT_TRUE(fb->CopyDeviceInfo(&info));
    const DeviceInfo expected = d3d9::MakeDeviceInfo(caps);
    // Compares raw bytes, so padding would count as well as the fields: MakeDeviceInfo and
    // CopyDeviceInfo have to agree on the whole structure, not just on its values.
    EXPECT_EQ(0, std::memcmp(&expected, &info, sizeof info));
    // The root layer is 2048 wide, so a device with a smaller limit could not hold it in one
    // texture.
    EXPECT_GE(info.maxTextureWidth, 2048u);

    // The text takes 29 characters even with a ten-digit number, so 64 leave room for it and its
    // terminator.
    wchar_t line[64];
    swprintf(line, 64, L"    テクスチャ最大横幅 [ %u ]\n", info.maxTextureWidth);
    EXPECT_TRUE(Reported(line));
    EXPECT_TRUE(Reported(std::wstring(L"BackBuffer Format [ ") +
                         fb->GetFormatName(fb->displayMode.Format) + L" ]\n"));
    EXPECT_TRUE(Reported(L"使用可能な深度バッファフォーマットを列挙\n"));
    EXPECT_TRUE(Reported(L"  [ D24S8 ]\n"));
    EXPECT_TRUE(Reported(L"デストブレンド能力\n"));
}

// One frame size, the rectangle it is mapped to and the transform expected of BeginDraw. The
// scales are mapped width / frameWidth and mapped height / frameHeight; the shifts are the mapped
// left and top, less 0.5 when nothing is scaled.
struct MatrixCase {
    int frameWidth, frameHeight;
    RECT mapped;
    float sx, sy, tx, ty; // BeginDraw
};

// BeginDraw keeps the half-pixel offset only when the frame is not scaled; RenewDraw always.
TEST(ScreenMatrixTest, FrameTransformForFrameAndMappedSizes) {
    // Worked from the table: 320 to 1600 is 1280 wide, so the scale is 1 and the shift 320 - 0.5 =
    // 319.5. From -106 to 2026 is 2132 wide, so the scale is 2132 / 1280 and the shift stays -106.
    // For 640 x 480 onto 1280 x 720 the axes scale apart, by 2.0 and 1.5.
    const MatrixCase cases[] = {
        {1280, 720, {0, 0, 1280, 720}, 1.0f, 1.0f, -0.5f, -0.5f},
        {1280, 720, {0, 0, 1920, 1080}, 1.5f, 1.5f, 0.0f, 0.0f},
        {1280, 720, {0, 60, 1920, 1140}, 1.5f, 1.5f, 0.0f, 60.0f},
        {1280, 720, {-106, 0, 2026, 1200}, 2132.0f / 1280, 1200.0f / 720, -106.0f, 0.0f},
        {1280, 720, {320, 180, 1600, 900}, 1.0f, 1.0f, 319.5f, 179.5f},
        {640, 480, {0, 0, 1280, 720}, 2.0f, 1.5f, 0.0f, 0.0f},
        {800, 600, {0, 0, 800, 600}, 1.0f, 1.0f, -0.5f, -0.5f},
    };
    for (const MatrixCase& c : cases) {
        // A fresh object for each case, its fields set by hand: no window or device takes part,
        // and no matrix is carried over from the case before.
        FrameBufferDirect3D fb;
        fb.frameWidth = c.frameWidth;
        fb.frameHeight = c.frameHeight;
        fb.mappedRect = c.mapped;
        EXPECT_FALSE(fb.BeginDraw()); // no device: the transform only
        D3DXMATRIX m;
        // Readable although BeginDraw returned false: the transform is set whether or not there is
        // a device to draw on.
        fb.GetScreenMatrix(&m);
        EXPECT_FLOAT_EQ(c.sx, m._11);
        EXPECT_FLOAT_EQ(c.sy, m._22);
        EXPECT_FLOAT_EQ(0.0f, m._12);
        EXPECT_FLOAT_EQ(0.0f, m._21);
        EXPECT_FLOAT_EQ(c.tx, m._41) << c.frameWidth << " onto " << c.mapped.right;
        EXPECT_FLOAT_EQ(c.ty, m._42) << c.frameWidth << " onto " << c.mapped.right;
        EXPECT_TRUE(fb.RenewDraw());
        fb.GetScreenMatrix(&m);
        EXPECT_FLOAT_EQ(c.sx, m._11);
        // For the frame mapped to {0, 60, 1920, 1140}, BeginDraw gave the shifts 0 and 60;
        // RenewDraw gives -0.5 and 59.5 at the same scale of 1.5.
        EXPECT_FLOAT_EQ(c.mapped.left - 0.5f, m._41);
        EXPECT_FLOAT_EQ(c.mapped.top - 0.5f, m._42);
        // Without a device the remaining steps of a frame answer false instead of reaching for
        // one.
        EXPECT_FALSE(fb.EndDraw());
        EXPECT_FALSE(fb.Update(nullptr));
        EXPECT_FALSE(fb.Notify());
    }
}

TEST_F(FrameBufferDirect3DTest, BackBufferHoldsTheFrameDrawnThroughTheTransform) {
    ASSERT_EQ(1, Create());
    FrameBufferDirect3D* fb = Frame();
    ASSERT_NE(nullptr, fb);
    LayerRecord* root = TheDisplayState.rootLayer;
    LayerRecord* red = CreateLayer(nullptr, 0, 0, 64, 64);
    LayerRecord* half = CreateLayer(nullptr, 0, 0, 64, 64);
    ASSERT_NE(nullptr, red);
    ASSERT_NE(nullptr, half);
    EXPECT_EQ(1, FillRectLayer(red, nullptr, 0xFFFF0000));
    EXPECT_EQ(1, FillRectLayer(half, nullptr, 0x800000FF));

    UINT width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The checks below look at the third frame, so anything the earlier frames left in the back
    // buffer would show up in them.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(1, BeginDrawFrameBuffer());
        // 64 x 64 at (100, 50) covers x 100 to 163 and y 50 to 113, so (163, 113) is the last red
        // pixel, and (99, 50) and (164, 113) are just outside. An offset wrong by a whole pixel
        // would fail one of these.
        DrawLayerXYWH(root, red, 100, 50, 64, 64, 0, 0, 64, 64);
        // Twice as wide as its source: x 300 to 427. The last column, 427, must have the full
        // blended colour and 428 none of it.
        DrawLayerXYWH(root, half, 300, 50, 128, 64, 0, 0, 64, 64);
        ASSERT_EQ(1, EndDrawFrameBuffer());
        // Read between the end of the drawing and the present, since a present need not keep the
        // back buffer's content.
        pixels = ReadBackBuffer(fb->device, width, height);
        EXPECT_EQ(1, UpdateFrameBuffer());
    }
    ASSERT_EQ(1280u, width);
    ASSERT_EQ(720u, height);
    // Drops the top byte, so only red, green and blue are compared.
    auto at = [&](int x, int y) { return pixels[y * width + x] & 0xFFFFFF; };
    EXPECT_EQ(0xFF0000u, at(100, 50));
    EXPECT_EQ(0xFF0000u, at(163, 113));
    EXPECT_EQ(0u, at(99, 50));
    EXPECT_EQ(0u, at(164, 113));
    EXPECT_EQ(0u, at(0, 0));
    // Half blue over the cleared black, stretched to twice the width.
    const uint32_t blended = at(427, 80);
    // Red and green must both be zero. Blue is 255 * 0x80 / 255 = 128, with a margin of 2 for the
    // device's rounding.
    EXPECT_EQ(0u, blended >> 8);
    EXPECT_NEAR(0x80, static_cast<int>(blended & 0xFF), 2);
    EXPECT_EQ(0u, at(428, 80));
    // Two layers drawn in each of three frames make 6; other draws may add to the count.
    EXPECT_GE(Fake().draws, 6);
    DestroyLayer(red);
    DestroyLayer(half);
}

// True only when all the bits are set. WS_CAPTION is made of two bits, so a plain test for
// non-zero would accept a window that has just a border.
bool WindowStyleHas(HWND window, LONG bits) {
    return (GetWindowLongW(window, GWL_STYLE) & bits) == bits;
}

// Asks the device what it presents with now, instead of trusting what the frame buffer noted. If
// there is no swap chain to ask, the result stays zeroed, with Windowed FALSE and a width of 0.
// GetSwapChain adds a reference, which is given back here.
D3DPRESENT_PARAMETERS SwapChainParameters(IDirect3DDevice9* device) {
    D3DPRESENT_PARAMETERS parameters = {};
    IDirect3DSwapChain9* chain = nullptr;
    if (SUCCEEDED(device->GetSwapChain(0, &chain))) {
        chain->GetPresentParameters(&parameters);
        chain->Release();
    }
    return parameters;
}

int Count(const std::string& events, char event) {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

TEST_F(FrameBufferDirect3DTest, WindowedToFullScreenAndBack) {
    ASSERT_EQ(1, Create());
    FrameBufferDirect3D* fb = Frame();
    ASSERT_NE(nullptr, fb);
    const int layers = TheEngineState.layerManager.AllLive();
    const int targets = Fake().liveTargets;
    // Throws away the events of the creation, so the counts below belong to the switch alone.
    TakeEvents();

    EXPECT_EQ(1, ChangeWindowMode(1));
    EXPECT_EQ(1, GetWindowMode());
    EXPECT_EQ(&fb->fullScreenParameters, fb->currentParameters);
    EXPECT_FALSE(fb->DeviceLost());
    D3DPRESENT_PARAMETERS shown = SwapChainParameters(fb->device);
    EXPECT_FALSE(shown.Windowed);
    EXPECT_EQ(fb->displayMode.Width, shown.BackBufferWidth);
    EXPECT_EQ(fb->displayMode.Format, shown.BackBufferFormat);
    // WS_POPUP is the top bit of an unsigned value, hence the cast to the signed type the style is
    // read as.
    EXPECT_TRUE(WindowStyleHas(host.Window(), static_cast<LONG>(WS_POPUP)));
    EXPECT_TRUE(GetWindowLongW(host.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    std::string events = TakeEvents();
    // Every live layer gave up its resources before the reset and got them back after.
    EXPECT_EQ(layers, Count(events, 'R')) << events;
    EXPECT_EQ(layers, Count(events, 'S')) << events;
    // The last R must come before the first S. With two layers "RRSS" gives 1 and 2 and passes;
    // "RSRS" gives 2 and 1 and fails, though its counts are right.
    EXPECT_LT(events.rfind('R'), events.find('S')) << events;
    // As many render targets as before the switch: each one given up was made again, and none was
    // left over.
    EXPECT_EQ(targets, Fake().liveTargets);
    EXPECT_NE(nullptr, fb->renderTarget);
    EXPECT_NE(nullptr, fb->backBuffer);
    // A whole frame after the reset shows that the recreated resources can be drawn with, not
    // merely that they exist.
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(1, UpdateFrameBuffer());

    EXPECT_EQ(1, ChangeWindowMode(0));
    EXPECT_EQ(0, GetWindowMode());
    EXPECT_EQ(&fb->windowedParameters, fb->currentParameters);
    shown = SwapChainParameters(fb->device);
    EXPECT_TRUE(shown.Windowed);
    EXPECT_TRUE(WindowStyleHas(host.Window(), WS_CAPTION | WS_SYSMENU));
    EXPECT_FALSE(GetWindowLongW(host.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT client;
    GetClientRect(host.Window(), &client);
    EXPECT_EQ(1280, client.right);
    EXPECT_EQ(720, client.bottom);
    events = TakeEvents();
    EXPECT_EQ(layers, Count(events, 'R')) << events;
    EXPECT_EQ(layers, Count(events, 'S')) << events;
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    ASSERT_EQ(1, EndDrawFrameBuffer());
    EXPECT_EQ(1, UpdateFrameBuffer());
}

// A second BeginDrawFrameBuffer in a frame keeps the scene the first opened, and the
// frame's EndDrawFrameBuffer ends it: the device is out of the scene after every frame.
TEST_F(FrameBufferDirect3DTest, ASecondBeginDrawKeepsOneSceneThatEndDrawEnds) {
    ASSERT_EQ(1, Create());
    IDirect3DDevice9* device = Frame()->device;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(1, BeginDrawFrameBuffer());
        EXPECT_EQ(1, BeginDrawFrameBuffer());
        ASSERT_EQ(1, EndDrawFrameBuffer());
        // Direct3D refuses BeginScene while a scene is open, so the test's own call succeeds only
        // if EndDrawFrameBuffer closed the frame's.
        const HRESULT opened = device->BeginScene();
        EXPECT_EQ(D3D_OK, opened) << "the scene of frame " << frame << " was left open";
        // Ends just the scene opened here; left open, it would be in the way of the next frame's
        // BeginDrawFrameBuffer.
        if (SUCCEEDED(opened))
            device->EndScene();
        EXPECT_EQ(1, UpdateFrameBuffer());
    }
}

// Full screen and back: the window shows the frame exactly as before, every client pixel
// of it, and the back buffer has the client's size again.
TEST_F(FrameBufferDirect3DTest, AfterFullScreenAndBackTheWindowShowsTheWholeFrameAgain) {
    // 320 x 180 shown in the 1280 x 720 client, scaled by 4.
    ASSERT_EQ(1, Create(320, 180));
    FrameBufferDirect3D* fb = Frame();
    ASSERT_NE(nullptr, fb);
    LayerRecord* white = CreateLayer(nullptr, 0, 0, 320, 180);
    ASSERT_EQ(1, FillRectLayer(white, nullptr, 0xFFFFFFFF));
    // Draws and presents the white layer, then reads the window's client area rather than the back
    // buffer, so scaling and presenting are covered too.
    const auto shown = [&] {
        // The first presents after a switch may read back black.
        for (int frame = 0; frame < 10; ++frame) {
            BeginDrawFrameBuffer();
            DrawLayerXY(TheDisplayState.rootLayer, white, 0, 0);
            EndDrawFrameBuffer();
            UpdateFrameBuffer();
        }
        return ReadClient(host.Window(), 1280, 720);
    };
    // The surface has to be released before the mode switches below: a reference held on the back
    // buffer makes the device's reset fail. A failed call gives 0 x 0, which matches no expected
    // size.
    const auto backBufferSize = [&] {
        IDirect3DSurface9* surface = nullptr;
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(fb->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
            surface->GetDesc(&desc);
            surface->Release();
        }
        return std::make_pair(desc.Width, desc.Height);
    };
    const std::vector<uint32_t> before = shown();
    // The back buffer has the size of the client, not of the 320 x 180 frame.
    EXPECT_EQ(std::make_pair(1280u, 720u), backBufferSize());
    EXPECT_EQ(1, ChangeWindowMode(1));
    EXPECT_EQ(1, ChangeWindowMode(0));
    EXPECT_EQ(std::make_pair(1280u, 720u), backBufferSize());
    const std::vector<uint32_t> after = shown();
    // Two counts, because neither says enough alone: unlike finds a change caused by the switch,
    // while dark also finds a picture that was wrong both before and after it.
    int unlike = 0, dark = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        unlike += (after[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF);
        dark += (after[i] & 0xFFFFFF) != 0xFFFFFF;
    }
    EXPECT_EQ(0, unlike);
    EXPECT_EQ(0, dark) << "the frame no longer covers the client";
    DestroyLayer(white);
}

// The script keeps the root it got; releasing the frame buffer retires it instead of freeing
// it, and the manager the modules keep stays valid and answers without a device.
TEST_F(FrameBufferDirect3DTest, ReleaseRetiresTheRootAndKeepsTheManagerValid) {
    ASSERT_EQ(1, Create());
    LayerRecord* root = TheDisplayState.rootLayer;
    // A reference taken while the device exists and used to the end of the test, as a layer module
    // would use it.
    d3d9::ID3d9Manager& kept = d3d9::LayerModulesDeviceManager();
    ASSERT_NE(nullptr, kept.GetDevice());
    const int targets = Fake().liveTargets;
    TakeEvents();

    EXPECT_EQ(1, ReleaseFrameBuffer());
    EXPECT_EQ(nullptr, TheDisplayState.rootLayer.load());
    EXPECT_EQ(nullptr, kept.GetDevice());
    EXPECT_EQ(nullptr, kept.GetRootLayer());
    EXPECT_TRUE(TheEngineState.layerManager.IsRetired(root));
    EXPECT_EQ(targets - 1, Fake().liveTargets); // the root gave its render target up
    EXPECT_NE(std::string::npos, TakeEvents().find('R'));
    EXPECT_EQ(2048, LayerGetWidth(root)); // the record is still readable
    // The retired root can still be passed to LayerDraw, which draws nothing and answers 0.
    EXPECT_EQ(0, LayerDraw(root, root, 0, 0, 8, 8, 0, 0, 8, 8));

    ASSERT_EQ(1, CreateFrameBuffer());
    EXPECT_NE(nullptr, kept.GetDevice());
    // The reference taken before the release now answers with the new device, so a module need not
    // ask for the manager again.
    EXPECT_EQ(Frame()->device, kept.GetDevice());
    // The old record is retired and not freed, so its address cannot come back as the new root's.
    EXPECT_NE(root, TheDisplayState.rootLayer.load());
}

// A thread that holds RootLayerLock (a script inside UpdateFrame) while the window's thread
// waits for it: creating and releasing the frame buffer must not wait for the window. The
// layout and the device's reset are left to the window's next NotifyFrameBuffer.
TEST_F(FrameBufferDirect3DTest, CreateAndReleaseUnderTheLockWaitForNoWindow) {
    for (int mode : {0, 1}) {
        SetWindowMode(mode);
        // Taken before the message is posted, so that the window's thread is sure to find the lock
        // held.
        RootLayerLock.Enter();
        // Read before the post: a count taken later could already include the notification that is
        // waited for below.
        int notified = host.NotifyCount();
        PostMessageW(host.Window(), WM_USER, 0, 0);
        Sleep(100); // the window's thread now waits for the lock in NotifyFrameBuffer
        SetFrameSize(1280, 720);
        EXPECT_EQ(1, CreateFrameBuffer()) << "mode " << mode;
        FrameBufferDirect3D* fb = Frame();
        ASSERT_NE(nullptr, fb);
        // Created but not yet reset for its window, the device counts as lost, so the present that
        // follows fails instead of waiting.
        EXPECT_TRUE(fb->DeviceLost());
        EXPECT_EQ(0, UpdateFrameBuffer());
        // Has to come before WaitForNotify: the window's thread needs this lock to finish the
        // notification.
        RootLayerLock.Leave();
        ASSERT_TRUE(WaitForNotify(notified));
        // The window's thread ran the layout and reset the device for the window mode.
        Notify();
        EXPECT_FALSE(fb->DeviceLost()) << "mode " << mode;
        // Mode 1 must end with a popup window and a swap chain that is not windowed, mode 0 with
        // neither.
        EXPECT_EQ(mode == 1, (GetWindowLongW(host.Window(), GWL_STYLE) & WS_POPUP) != 0);
        EXPECT_EQ(mode == 1 ? FALSE : TRUE, SwapChainParameters(fb->device).Windowed);
        ASSERT_EQ(1, BeginDrawFrameBuffer());
        ASSERT_EQ(1, EndDrawFrameBuffer());
        EXPECT_EQ(1, UpdateFrameBuffer());

        // The same arrangement for the release: the window's thread is waiting for the lock while
        // the frame buffer goes away.
        RootLayerLock.Enter();
        notified = host.NotifyCount();
        PostMessageW(host.Window(), WM_USER, 0, 0);
        Sleep(100);
        EXPECT_EQ(1, ReleaseFrameBuffer());
        RootLayerLock.Leave();
        ASSERT_TRUE(WaitForNotify(notified));
        Notify();
        EXPECT_EQ(nullptr, d3d9::LayerModulesDeviceManager().GetDevice());
    }
    // The loop ends in mode 1; the setting is put back to windowed for whatever runs next.
    SetWindowMode(0);
}

// A layer module first loaded under GDI buffering keeps the manager it got then; once a
// Direct3D frame buffer exists that manager gives it the device.
TEST_F(FrameBufferDirect3DTest, AModuleLoadedUnderGdiGetsTheDeviceLater) {
    // Ends the display the fixture set up, so that the next one can start with buffering mode 1,
    // GDI; mode 3, further down, is Direct3D.
    TerminateDesplay();
    ASSERT_EQ(1, InitializeDesplay(host.Window(), 1));
    SetLayerModule(L"");
    SetFrameSize(320, 200);
    ASSERT_EQ(1, CreateFrameBuffer());
    LayerRecord* early = CreateLayer(L"FakeTexture", 0, 0, 8, 8);
    ASSERT_NE(nullptr, early);
    // CreateLayer has already loaded the module, so its handle is only looked up, which adds no
    // reference to it. The control block reached this way is read again after the display was
    // restarted.
    const auto control = reinterpret_cast<FakeTextureControlFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"FakeTexture.dll"), "FakeTextureControl")));
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(1, control()->initializeCalls);
    // Even under GDI the module was handed a manager, not null; that manager just has no device to
    // give yet.
    EXPECT_EQ(0, control()->nullManagers);
    EXPECT_EQ(0, FillRectLayer(early, nullptr, 0xFFFF0000)) << "no device under GDI";
    DestroyLayer(early);
    TerminateDesplay();

    ASSERT_EQ(1, InitializeDesplay(host.Window(), 3));
    ASSERT_EQ(1, Create());
    LayerRecord* later = CreateLayer(L"FakeTexture", 0, 0, 8, 8);
    ASSERT_NE(nullptr, later);
    // Still one call: the module was not initialized again, so the fill below can succeed only
    // through the manager it got under GDI.
    EXPECT_EQ(1, control()->initializeCalls);
    EXPECT_EQ(1, FillRectLayer(later, nullptr, 0xFFFF0000));
    ASSERT_EQ(1, BeginDrawFrameBuffer());
    EXPECT_EQ(1, LayerDraw(later, TheDisplayState.rootLayer, 0, 0, 8, 8, 0, 0, 8, 8));
    ASSERT_EQ(1, EndDrawFrameBuffer());
    DestroyLayer(later);
}

} // namespace
