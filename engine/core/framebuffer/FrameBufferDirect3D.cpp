#include "framebuffer/FrameBufferDirect3D.h"

#include "BrackwenError.h"
#include "BrackwenLayer.h"
#include "direct3d/Direct3DCreate.h"
#include "direct3d/LayerDeviceManager.h"
#include "direct3d/TextureSize.h"
#include "display/EngineLayers.h"
#include "display/WindowCalls.h"
#include "framebuffer/FrameLayout.h"
#include "layer/LayerCalls.h"
#include "settings/EngineSettings.h"
#include "state/EngineState.h"
#include "threading/LockGuard.h"

#include <cwchar>

namespace {

constexpr const wchar_t* Source = L"Brackwen.Brackwen.FrameBufferDirect3D";
constexpr const wchar_t* SurfaceSource = L"Brackwen.Brackwen.FrameBufferDirectX";
// The root layer and every layer made without a module name are texture layers.
constexpr const wchar_t* TextureLayerModule = L"Pellumar";
// A surface type the texture layer makes no texture for: the layer is left empty.
constexpr intptr_t NoSurface = 0;

// Nulling the pointer makes a second release harmless and lets the creation code, which makes only
// what is null, build the object again.
template <typename T> void Release(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

struct DeviceTry {
    D3DDEVTYPE type;
    DWORD vertexProcessing;
};
// In order of preference: the hardware device comes before the reference one, and for each,
// hardware vertex processing before software.
constexpr DeviceTry DeviceTries[] = {
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    {D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
};

LayerManager& Layers() {
    return TheEngineState.layerManager;
}

} // namespace

FrameBufferDirect3D::FrameBufferDirect3D() {
    bufferingMode = 3;
}

FrameBufferDirect3D::~FrameBufferDirect3D() {
    ReleaseDevice();
}

LayerRecord* FrameBufferDirect3D::GetRootLayer() {
    return rootLayer;
}

// Makes the Direct3D object and the device, and fills both parameter sets from the desktop's mode
// at this moment. It succeeds once: with initialized set, a further call returns false.
bool FrameBufferDirect3D::InitDevice() {
    if (initialized)
        return false;
    if (!direct3D) {
        direct3D = CreateDirect3D();
        if (!direct3D)
            return false;
    }
    if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode)))
        return false;

    D3DPRESENT_PARAMETERS full = {};
    full.BackBufferWidth = displayMode.Width;
    full.BackBufferHeight = displayMode.Height;
    full.BackBufferFormat = displayMode.Format;
    full.BackBufferCount = 1;
    full.SwapEffect = D3DSWAPEFFECT_DISCARD;
    full.hDeviceWindow = window;
    full.Windowed = FALSE;
    full.EnableAutoDepthStencil = TRUE;
    full.AutoDepthStencilFormat = D3DFMT_D24S8;
    full.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    full.FullScreen_RefreshRateInHz = 0;
    full.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    fullScreenParameters = full;
    // The windowed set differs only in four fields. Zero sizes make the back buffer follow the
    // client area, and a null device window stands for the focus window given to CreateDevice.
    D3DPRESENT_PARAMETERS windowed = full;
    windowed.BackBufferWidth = 0;
    windowed.BackBufferHeight = 0;
    windowed.hDeviceWindow = nullptr;
    windowed.Windowed = TRUE;
    windowedParameters = windowed;
    // The device starts windowed whatever the mode; EndWindowModeChange picks the set for the mode
    // and resets to it.
    currentParameters = &windowedParameters;

    for (const DeviceTry& attempt : DeviceTries) {
        deviceType = attempt.type;
        behaviourFlags = attempt.vertexProcessing;
        // A copy: the device writes the sizes it chose back, and the stored set keeps 0
        // (the client area) for the next reset.
        D3DPRESENT_PARAMETERS parameters = *currentParameters;
        // D3DCREATE_MULTITHREADED is added for the call alone and is not part of behaviourFlags.
        if (SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, attempt.type, window,
                                             attempt.vertexProcessing | D3DCREATE_MULTITHREADED,
                                             &parameters, &device)) &&
            device)
            break;
        device = nullptr;
    }
    if (!device) {
        ThrowErrorMessage(Source, L"デバイスが対応していません");
        return false;
    }
    EnumerateFormats();
    if (!GetDeviceInfo()) {
        ThrowErrorMessage(Source, L"デバイス能力の取得に失敗しました");
        return false;
    }
    // Set only after the device and its capabilities are both there, since CreateSurfaces needs
    // the size limits in deviceInfo.
    initialized = true;
    backBufferFormat = displayMode.Format;
    return true;
}

// Makes whichever of the two textures is missing, so it serves both the first creation and the
// rebuilding after a reset. A failure is reported and leaves the pointer null, and the other
// texture is still tried.
void FrameBufferDirect3D::CreateTextures(int width, int height) {
    UINT w = 0, h = 0;
    if (!d3d9::RootTextureSize(width, height, deviceInfo.maxTextureWidth,
                               deviceInfo.maxTextureHeight, deviceInfo.nonSquare != 0, w, h))
        return;
    HRESULT hr;
    if (!systemTexture &&
        FAILED(hr = device->CreateTexture(w, h, 1, 0, backBufferFormat, D3DPOOL_SYSTEMMEM,
                                          &systemTexture, nullptr))) {
        systemTexture = nullptr;
        ThrowErrorMessage(Source, L"プライマリサーフェース作成失敗 hr=%08x", hr);
    }
    // A texture in D3DPOOL_DEFAULT does not survive a reset and makes Reset fail while it exists,
    // which is why OnDeviceLost releases it.
    if (!renderTarget &&
        FAILED(hr = device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, backBufferFormat,
                                          D3DPOOL_DEFAULT, &renderTarget, nullptr))) {
        renderTarget = nullptr;
        ThrowErrorMessage(SurfaceSource, L"バックバッファ作成失敗 hr=%08x", hr);
    }
}

bool FrameBufferDirect3D::CreateSurfaces(int width, int height) {
    if (!device)
        return false;
    UINT w = 0, h = 0;
    if (!d3d9::RootTextureSize(width, height, deviceInfo.maxTextureWidth,
                               deviceInfo.maxTextureHeight, deviceInfo.nonSquare != 0, w, h)) {
        ThrowErrorMessage(Source, L"デバイスのテクスチャ最大サイズが 0 です");
        return false;
    }
    CreateTextures(width, height);
    HRESULT hr;
    if (!sprite && FAILED(hr = D3DXCreateSprite(device, &sprite))) {
        sprite = nullptr;
        ThrowErrorMessage(SurfaceSource, L"バックバッファ作成失敗 hr=%08x", hr);
    }
    if (!rootLayer) {
        // The root takes the computed texture size, not the frame's own width and height.
        rootLayer = CreateEngineLayer(0, 0, static_cast<int>(w), static_cast<int>(h));
        if (rootLayer)
            InvokeLayer(rootLayer, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget, 0);
        else
            ThrowErrorMessage(Source, L"ルートレイヤーを作成できません");
    }
    // GetRenderTarget adds a reference, so backBuffer must be released before a reset. It is kept
    // so that the device can be pointed back at it after a layer has bound another target.
    if (!backBuffer && FAILED(device->GetRenderTarget(0, &backBuffer)))
        backBuffer = nullptr;
    // The root layer alone decides: a missing sprite or texture was reported but does not fail the
    // creation.
    return rootLayer != nullptr;
}

bool FrameBufferDirect3D::Create(HWND target, int width, int height) {
    if (!BindWindow(target, width, height))
        return false;
    wchar_t previousModule[TextSetting::Capacity];
    // Copied out before Store replaces the name, so that a failure below can put it back. After
    // success the texture layer module stays the setting.
    wcsncpy(previousModule, TheEngineSettings.layerModule.Get(), TextSetting::Capacity - 1);
    // wcsncpy adds no terminator when the name fills the count.
    previousModule[TextSetting::Capacity - 1] = L'\0';
    TheEngineSettings.layerModule.Store(TextureLayerModule);
    // The root layer's module asks for the device while it is being made.
    d3d9::ForwardLayerModulesTo(this);
    // The device must come first: CreateSurfaces returns false without one.
    if (!InitDevice() || !CreateSurfaces(frameWidth, frameHeight)) {
        // A frame buffer that could not be made changes no setting.
        TheEngineSettings.layerModule.Store(previousModule);
        return false;
    }
    // Resets the device, made with the windowed set, to the current mode's set and gives the
    // window its place and style.
    BeginWindowModeChange();
    UpdateLayout(true);
    EndWindowModeChange();
    // True even if the reset failed or was put off: deviceLost_ is then set and Notify tries
    // again.
    return true;
}

// Nothing is released here; the destructor does that through ReleaseDevice.
bool FrameBufferDirect3D::Destroy() {
    return true;
}

// Builds the matrix from frame to screen coordinates, scaling first and moving afterwards. A
// 1024x768 frame mapped to 1280x960 at left 100 gets scale 1.25, so with offset 0 frame x 512
// lands at 740. A frame side of 0 takes scale 1 instead of dividing by zero.
void FrameBufferDirect3D::SetScreenMatrix(float offset) {
    const RECT m = mappedRect;
    const float sx = frameWidth ? static_cast<float>(m.right - m.left) / frameWidth : 1.0f;
    const float sy = frameHeight ? static_cast<float>(m.bottom - m.top) / frameHeight : 1.0f;
    const D3DXVECTOR2 scaling(sx, sy);
    const D3DXVECTOR2 translation(m.left - offset, m.top - offset);
    D3DXMatrixTransformation2D(&screenMatrix, nullptr, 0.0f, &scaling, nullptr, 0.0f, &translation);
}

bool FrameBufferDirect3D::BeginDraw() {
    const RECT m = mappedRect;
    const bool unscaled = m.right - m.left == frameWidth && m.bottom - m.top == frameHeight;
    SetScreenMatrix(unscaled ? 0.5f : 0.0f);
    // A device waiting for its reset takes nothing but the reset.
    if (!device || deviceLost_)
        return false;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // A second BeginDraw keeps the scene it opened: the next EndDraw ends it.
    if (!inScene_)
        inScene_ = SUCCEEDED(device->BeginScene());
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    return true;
}

bool FrameBufferDirect3D::RenewDraw() {
    // Only the matrix is renewed, with the half-pixel shift whatever the mapped size; the scene
    // and the device states stay as they are.
    SetScreenMatrix(0.5f);
    return !deviceLost_;
}

bool FrameBufferDirect3D::EndDraw() {
    if (!device)
        return false;
    // Comes before the test for a loss, so that a scene begun earlier is closed even when the
    // device was marked lost meanwhile.
    if (inScene_) {
        device->EndScene();
        inScene_ = false;
    }
    if (deviceLost_)
        return false;
    // A layer may have left its own texture bound as the target.
    if (backBuffer)
        device->SetRenderTarget(0, backBuffer);
    return true;
}

bool FrameBufferDirect3D::FrameDrawn() const {
    return device && inScene_ && !deviceLost_;
}

bool FrameBufferDirect3D::FillRoot(const RECT* rect, uint32_t colour, bool& filled) {
    LockGuard guard(lock_);
    filled = false;
    if (!device || deviceLost_ || FAILED(device->TestCooperativeLevel()))
        return true;
    const RECT whole = {0, 0, LayerGetWidth(rootLayer), LayerGetHeight(rootLayer)};
    const RECT area = rect ? *rect : whole;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!FrameToClient(mappedRect, frameRect, area.left, area.top, left, top) ||
        !FrameToClient(mappedRect, frameRect, area.right, area.bottom, right, bottom))
        return true;
    // Clear clips to the render target; a rectangle of no size fills nothing.
    if (right > left && bottom > top) {
        const D3DRECT target = {left, top, right, bottom};
        filled = SUCCEEDED(device->Clear(1, &target, D3DCLEAR_TARGET, colour, 1.0f, 0));
    }
    return true;
}

// The root layer is not used: the frame is already in the back buffer. False covers a device that
// is missing, lost or not yet reset, as well as a failed present.
bool FrameBufferDirect3D::Update(LayerRecord*) {
    LockGuard guard(lock_);
    if (!device || deviceLost_ || FAILED(device->TestCooperativeLevel()))
        return false;
    return device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK;
}

bool FrameBufferDirect3D::TryReset() {
    // A reset restyles and moves the window: a thread that may not wait for the window's
    // thread leaves it to the window's next NotifyFrameBuffer.
    if (!WindowCalls::MayWaitFor(window)) {
        deviceLost_ = true;
        return false;
    }
    // A windowed back buffer takes the client area's size at the reset: the window gets its
    // windowed style, and so its client size, before the reset, not after.
    if (styleOwed_ && windowMode == 0) {
        if (!ApplyWindowStyleNow(0)) {
            deviceLost_ = true;
            return false;
        }
        styleOwed_ = false;
    }
    D3DPRESENT_PARAMETERS parameters = *currentParameters;
    const HRESULT hr = device->Reset(&parameters);
    if (FAILED(hr)) {
        // Direct3D sets no thread error: the result's own text says why.
        ThrowErrorMessage(Source, L"デバイスリセット失敗 hr=%08x %s", hr, GetErrorText(hr));
        deviceLost_ = true;
        return false;
    }
    deviceLost_ = false;
    if (styleOwed_) {
        ApplyWindowStyle(windowMode);
        styleOwed_ = false;
    }
    OnDeviceReset(frameWidth, frameHeight);
    return true;
}

bool FrameBufferDirect3D::Notify() {
    if (!device)
        return false;
    LockGuard guard(lock_);
    const HRESULT state = device->TestCooperativeLevel();
    // A working device with deviceLost_ set still owes a reset, for instance one put off by
    // TryReset, and goes on below.
    if (SUCCEEDED(state) && !deviceLost_)
        return true;
    if (state == D3DERR_DEVICELOST) {
        // Not yet: the next failed present asks again.
        deviceLost_ = true;
        return false;
    }
    // Apart from a device ready for its reset, an error here is not one that a reset is tried for.
    if (FAILED(state) && state != D3DERR_DEVICENOTRESET)
        return false;
    OnDeviceLost();
    return TryReset();
}

bool FrameBufferDirect3D::OnDeviceLost() {
    if (!layersReleased_) {
        // No reset has failed yet, so the device takes the call; a render target a layer
        // bound would otherwise outlive its texture and block the reset.
        if (device && backBuffer)
            device->SetRenderTarget(0, backBuffer);
        if (sprite)
            sprite->OnLostDevice();
    }
    // Before every reset attempt, not once per loss: a layer made since the last attempt (a
    // render target, a back-buffer copy) holds a default-pool texture that would make this
    // one fail too. A layer's own "Reset" may come again.
    Layers().ResetLayers();
    Release(renderTarget);
    Release(systemTexture);
    Release(backBuffer);
    layersReleased_ = true;
    return true;
}

bool FrameBufferDirect3D::BeginWindowModeChange() {
    // A mode change needs the same release as a loss, because it ends in a reset too.
    return OnDeviceLost();
}

bool FrameBufferDirect3D::EndWindowModeChange() {
    // For another mode the set chosen last remains in use.
    if (windowMode == 0)
        currentParameters = &windowedParameters;
    else if (windowMode == 1)
        currentParameters = &fullScreenParameters;
    if (!device || !currentParameters)
        return false;
    LockGuard guard(lock_);
    // Noted before any early return, so that a switch made during a loss still restyles the window
    // when Notify finally resets the device.
    styleOwed_ = true;
    if (device->TestCooperativeLevel() == D3DERR_DEVICELOST) {
        // No waiting here: Notify resets the device once it can be reset.
        deviceLost_ = true;
        return false;
    }
    return TryReset();
}

// Rebuilds after a successful reset, the frame buffer's own textures and sprite first and the
// layers after them. A part that cannot be rebuilt does not change the result, which is false only
// without a device.
bool FrameBufferDirect3D::OnDeviceReset(int width, int height) {
    if (!device)
        return false;
    CreateTextures(width, height);
    if (sprite) {
        const HRESULT hr = sprite->OnResetDevice();
        if (FAILED(hr))
            ThrowErrorMessage(SurfaceSource, L"バックバッファ復帰失敗 hr=%08x", hr);
    }
    // The flag pairs one restore with one release, so layers that never gave up their resources
    // are not restored.
    if (layersReleased_) {
        Layers().RestoreLayers();
        layersReleased_ = false;
    }
    // The reset made a new back buffer, and the old reference was released before it.
    if (!backBuffer && FAILED(device->GetRenderTarget(0, &backBuffer)))
        backBuffer = nullptr;
    return true;
}

bool FrameBufferDirect3D::ReleaseSurfaces() {
    if (device && backBuffer && !deviceLost_)
        device->SetRenderTarget(0, backBuffer);
    if (LayerRecord* root = rootLayer) {
        rootLayer = nullptr;
        // The script may still hold the root: it is kept, retired, until no script can hold
        // it, but it gives up its whole texture (the system-memory copy holds the device too)
        // and draws nothing.
        if (!layersReleased_)
            InvokeLayer(root, LAYER_COMMAND_RESET, 0, 0);
        InvokeLayer(root, LAYER_COMMAND_SET_SURFACE_TYPE, NoSurface, 0);
        RetireEngineRootLayer(root);
    }
    Release(sprite);
    Release(renderTarget);
    Release(systemTexture);
    Release(backBuffer);
    return true;
}

bool FrameBufferDirect3D::ReleaseDevice() {
    // Before the forwarding stops, so that the root gives up its resources while layer modules are
    // still directed to this frame buffer.
    ReleaseSurfaces();
    d3d9::StopForwardingTo(this);
    if (!device && !direct3D)
        return false;
    // A full-screen device gives the window its place and style back as it goes.
    IDirect3DDevice9* const goingDevice = device;
    IDirect3D9* const goingDirect3D = direct3D;
    // The members are emptied before the release runs, which may be later on the window's thread;
    // the work holds its own copies of both pointers and does not touch this object.
    device = nullptr;
    direct3D = nullptr;
    // No owner is named: the base destructor calls Forget for this object right afterwards and
    // would drop a queued release, leaving the device alive. The device goes before the Direct3D
    // object that made it.
    WindowCalls::Run(window, [goingDevice, goingDirect3D] {
        if (goingDevice)
            goingDevice->Release();
        if (goingDirect3D)
            goingDirect3D->Release();
    });
    return true;
}
