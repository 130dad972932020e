/*
 * Gives the tests one real Direct3D 9 device and window, shared by the whole process and created
 * the first time something asks for them. The fake manager answers format, size and device queries
 * from that device unless a test has set an override, and Restore drops the overrides. A drawing
 * test calls BeginFrame, draws, calls EndFrame and then reads the pixels with ReadBackBuffer. A
 * different back buffer size has to be chosen before the first use of the device, and failure to
 * create the device aborts the process.
 */
#include "TestDevice.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace texturetest {
namespace {

// Holds one reference each to d3d and device, given up in ReleaseAtExit. The format is a
// placeholder until State stores the desktop's.
struct DeviceState {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DFORMAT backBufferFormat = D3DFMT_X8R8G8B8;
};

// Read only while the window and device are being created.
int backBufferWidth = BackBufferWidth;
int backBufferHeight = BackBufferHeight;

DeviceState& Made();

// The device goes before the process does: one still alive when the process ends is torn
// down by the driver's own exit while its threads still run, which can corrupt the heap.
void ReleaseAtExit() {
    // Made is used rather than State, which would create a device here if there were none.
    DeviceState& state = Made();
    if (state.device)
        state.device->Release();
    if (state.d3d)
        state.d3d->Release();
    state.device = nullptr;
    state.d3d = nullptr;
}

// A local static exists from its first use, so callers do not depend on the order in which globals
// are initialised.
DeviceState& Made() {
    static DeviceState state;
    return state;
}

// Creates everything on the first call and returns early afterwards, so the window class and the
// exit handler are registered once.
DeviceState& State() {
    DeviceState& state = Made();
    if (state.device)
        return state;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TextureTestWindow";
    RegisterClassW(&windowClass);
    RECT frame = {0, 0, backBufferWidth, backBufferHeight};
    // Grows the rectangle from client area to whole window. Its left and top turn negative, hence
    // the subtractions when the window size is passed on.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    state.window = CreateWindowExW(0, L"TextureTestWindow", L"texture tests", WS_OVERLAPPEDWINDOW,
                                   0, 0, frame.right - frame.left, frame.bottom - frame.top,
                                   nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(state.window, SW_SHOW);
    state.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!state.d3d)
        std::abort();
    D3DDISPLAYMODE mode = {};
    state.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    // The windowed back buffer takes the desktop's format, and later format checks are made
    // against the same one.
    state.backBufferFormat = mode.Format;
    D3DPRESENT_PARAMETERS present =
        WindowedParameters(state.window, backBufferWidth, backBufferHeight, mode.Format);
    if (FAILED(
            state.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, state.window,
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                    &present, &state.device)))
        std::abort();
    std::atexit(ReleaseAtExit);
    return state;
}

// Asks the adapter, not the device, but goes through State and so creates the device if needed.
bool Supported(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
    DeviceState& state = State();
    return SUCCEEDED(state.d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                  state.backBufferFormat, usage, type, format));
}

// The order of candidates is the order of preference. D3DFMT_UNKNOWN is zero, so callers can test
// the result as a condition.
D3DFORMAT FirstSupported(std::initializer_list<D3DFORMAT> candidates, DWORD usage,
                         D3DRESOURCETYPE type) {
    for (D3DFORMAT format : candidates)
        if (Supported(format, usage, type))
            return format;
    return D3DFMT_UNKNOWN;
}

} // namespace

D3DPRESENT_PARAMETERS WindowedParameters(HWND window, int width, int height, D3DFORMAT format) {
    D3DPRESENT_PARAMETERS present = {};
    present.BackBufferWidth = width;
    present.BackBufferHeight = height;
    present.BackBufferFormat = format;
    present.BackBufferCount = 1;
    // With this swap effect the back buffer is undefined after Present, so pixels must be read
    // before presenting.
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = window;
    present.Windowed = TRUE;
    present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return present;
}

// Has no effect on a device that already exists.
void UseBackBufferSize(int width, int height) {
    backBufferWidth = width;
    backBufferHeight = height;
}

FakeManager::FakeManager() {
    D3DXMatrixIdentity(&screen);
}

void FakeManager::Restore() {
    forcedFormats.clear();
    // Zero means no override: CopyDeviceInfo then reports the device's own limits.
    maxTextureWidth = maxTextureHeight = 0;
    hideDevice = false;
    D3DXMatrixIdentity(&screen);
    root = nullptr;
}

D3DFORMAT FakeManager::SelectFormat(FormatClass formatClass, D3DFORMAT hint) {
    // Forced formats win before anything else, also in the nested calls below. Forcing
    // FormatClassTexture32 to D3DFMT_UNKNOWN therefore makes FormatClassQuality move on to the
    // 16-bit formats.
    const auto forced = forcedFormats.find(formatClass);
    if (forced != forcedFormats.end())
        return forced->second;
    const DWORD texture = 0;
    switch (formatClass) {
    case FormatClassHint:
        // Packed 24-bit pixels are widened to 32 bits. Other hints go back unchanged, without
        // asking whether the adapter supports them.
        return hint == D3DFMT_R8G8B8 ? D3DFMT_A8R8G8B8 : hint;
    case FormatClassBackBuffer:
        return State().backBufferFormat;
    case FormatClassTarget32:
        return FirstSupported({D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, D3DUSAGE_RENDERTARGET,
                              D3DRTYPE_TEXTURE);
    case FormatClassTexture32:
        return FirstSupported({D3DFMT_A8R8G8B8}, texture, D3DRTYPE_TEXTURE);
    case FormatClassTexture16:
        return FirstSupported({D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R3G3B2}, texture,
                              D3DRTYPE_TEXTURE);
    case FormatClassDxt5:
        return FirstSupported({D3DFMT_DXT5, D3DFMT_DXT3, D3DFMT_DXT1}, texture, D3DRTYPE_TEXTURE);
    case FormatClassDxt3:
        return FirstSupported({D3DFMT_DXT3, D3DFMT_DXT1}, texture, D3DRTYPE_TEXTURE);
    case FormatClassQuality:
    case FormatClassCompressed: {
        const FormatClass quality[] = {FormatClassTexture32, FormatClassTexture16, FormatClassDxt5,
                                       FormatClassDxt3};
        const FormatClass compressed[] = {FormatClassDxt5, FormatClassDxt3, FormatClassTexture32,
                                          FormatClassTexture16};
        const FormatClass* order = formatClass == FormatClassQuality ? quality : compressed;
        // Takes the first class that yields a format. The listed classes are all simple ones, so
        // the recursion goes one level deep.
        for (int i = 0; i < 4; ++i)
            if (D3DFORMAT format = SelectFormat(order[i], D3DFMT_UNKNOWN))
                return format;
        return D3DFMT_UNKNOWN;
    }
    default:
        return D3DFMT_UNKNOWN;
    }
}

const wchar_t* FakeManager::GetFormatName(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_UNKNOWN:
        return L"UNKNOWN";
    case D3DFMT_A8R8G8B8:
        return L"A8R8G8B8";
    case D3DFMT_X8R8G8B8:
        return L"X8R8G8B8";
    case D3DFMT_R5G6B5:
        return L"R5G6B5";
    case D3DFMT_A1R5G5B5:
        return L"A1R5G5B5";
    case D3DFMT_A4R4G4B4:
        return L"A4R4G4B4";
    case D3DFMT_A8:
        return L"A8";
    default:
        return L"";
    }
}

const wchar_t* FakeManager::GetErrorText(HRESULT code) {
    // A text of its own for each code, kept for the process as the engine keeps its texts.
    static std::map<HRESULT, std::wstring> texts;
    // A map does not move its entries when it grows, so pointers returned earlier stay valid. A
    // new code starts as an empty string and is filled in once.
    std::wstring& text = texts[code];
    if (text.empty()) {
        wchar_t made[32];
        swprintf(made, 32, L"text of %08x", static_cast<unsigned>(code));
        text = made;
    }
    return text.c_str();
}

bool FakeManager::CopyDeviceInfo(DeviceInfo* info) {
    // Cleared first, so that when the capabilities cannot be read the caller finds valid at 0.
    std::memset(info, 0, sizeof *info);
    D3DCAPS9 caps = {};
    if (FAILED(State().device->GetDeviceCaps(&caps)))
        return false;
    info->valid = 1;
    info->maxTextureWidth = maxTextureWidth ? maxTextureWidth : caps.MaxTextureWidth;
    info->maxTextureHeight = maxTextureHeight ? maxTextureHeight : caps.MaxTextureHeight;
    return true;
}

IDirect3DDevice9* FakeManager::GetDevice() {
    // Hides the device from the code under test only. Device() still returns it, so the test
    // itself can go on drawing and reading.
    return hideDevice ? nullptr : State().device;
}

void FakeManager::GetScreenMatrix(D3DXMATRIX* matrix) {
    *matrix = screen;
}

LayerRecord* FakeManager::GetRootLayer() {
    return root;
}

IDirect3DDevice9* Device() {
    return State().device;
}

FakeManager& Manager() {
    // Never deleted, so the pointer stored in the module stays valid through static destruction at
    // exit.
    static FakeManager* manager = new FakeManager;
    return *manager;
}

HWND Window() {
    return State().window;
}

// Clears colour only, leaving the depth value unused. Point sampling keeps texels unblended,
// lighting off stops unlit vertices from turning black, and no culling lets either winding order
// draw.
void BeginFrame(D3DCOLOR clear) {
    IDirect3DDevice9* device = Device();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    device->BeginScene();
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void EndFrame() {
    Device()->EndScene();
}

// Copies the back buffer into a system memory surface of the same size and format, because an
// ordinary back buffer cannot be locked. Returns an empty vector if a step fails.
std::vector<uint32_t> ReadBackBuffer() {
    std::vector<uint32_t> pixels;
    IDirect3DDevice9* device = Device();
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    back->GetDesc(&desc);
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // The padding after each row is dropped, so pixel (x, y) is at y * width + x, top row
            // first. Reading rows as uint32_t relies on a 32-bit desktop format.
            for (UINT y = 0; y < desc.Height; ++y) {
                const uint32_t* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
                pixels.insert(pixels.end(), row, row + desc.Width);
            }
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    back->Release();
    return pixels;
}

} // namespace texturetest
