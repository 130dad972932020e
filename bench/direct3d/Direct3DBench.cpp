// The Direct3D frame buffer at 1280 x 720: a scene of 200 full-frame and 2,000 small
// alpha-blended textured quads drawn through the engine (frame buffer, layer exports, texture
// layer module), against a plain Direct3D 9 program drawing the same quads with the same
// states as the texture layer plug-in into the same window, the two taking turns in one run.
// Without the plug-in in the plug-in folder the layers are the tests' stand-in module's. Also the
// time from CreateFrameBuffer to the first presented frame against device creation to first
// present.
#include "BenchClock.h"
#include "BenchWindow.h"
#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "display/DisplayState.h"

#include <algorithm>
#include <cstdio>
#include <d3dx9.h>
#include <windows.h>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
// The full quads cover about 184 million pixels a frame and the small ones about 2 million, so the
// first kind loads the fill rate and the second the cost per call.
constexpr int FullQuads = 200;
constexpr int SmallQuads = 2000;
constexpr int SmallSize = 32;
constexpr uint8_t FullAlpha = 8;
constexpr uint8_t SmallAlpha = 160;
constexpr int WarmFrames = 3;
constexpr int TimedFrames = 8;
constexpr int Rounds = 5;

// Made once in main and used by both sides in turn; each side gives up its device before the other
// creates one.
HWND window = nullptr;

// Where quad i of each kind goes, the same for both sides.
POINT FullAt(int i) {
    // Shifts of -2 to 2 across and -1 to 1 down, repeating after 15 quads, so successive quads do
    // not cover exactly the same pixels.
    return {(i % 5) - 2, (i % 3) - 1};
}
POINT SmallAt(int i) {
    // The remainders keep the whole quad inside the frame: x stays below 1248 and y below 688.
    // Quad 40 lands at 232, 56.
    return {(i * 37) % (Width - SmallSize), (i * 53) % (Height - SmallSize)};
}

// --- through the engine -------------------------------------------------------------------

struct EngineScene {
    LayerRecord* full = nullptr;
    LayerRecord* small = nullptr;
};

// Sets the display up and times from CreateFrameBuffer to the end of one empty frame. Returns -1
// on failure, which no elapsed time can be; on success main pairs it with TerminateDesplay.
double EngineFirstPresent() {
    InitializeDesplay(window, 3);
    SetWindowMode(0);
    SetEnlargeMode(1);
    SetFrameSize(Width, Height);
    const double start = BenchNowMs();
    if (CreateFrameBuffer() != 1)
        return -1;
    BeginDrawFrameBuffer();
    EndDrawFrameBuffer();
    UpdateFrameBuffer();
    return BenchNowMs() - start;
}

// Called once the frame buffer exists; main destroys both layers before TerminateDesplay.
EngineScene MakeEngineScene() {
    EngineScene scene;
    scene.full = CreateLayer(nullptr, 0, 0, Width, Height);
    scene.small = CreateLayer(nullptr, 0, 0, SmallSize, SmallSize);
    // Both fills are opaque, so the blending comes from the alpha given to each draw. main fills
    // the plain program's textures with the same two colours.
    FillRectLayer(scene.full, nullptr, 0xFF3080C0);
    FillRectLayer(scene.small, nullptr, 0xFFE0A020);
    return scene;
}

void EngineFrame(const EngineScene& scene) {
    // Read again for each frame rather than kept in the scene, because the display is torn down
    // and set up anew in each round.
    LayerRecord* root = TheDisplayState.rootLayer;
    BeginDrawFrameBuffer();
    for (int i = 0; i < FullQuads; ++i) {
        const POINT p = FullAt(i);
        DrawLayerXYWHAlpha(root, scene.full, p.x, p.y, Width, Height, 0, 0, Width, Height,
                           FullAlpha);
    }
    // The small quads go on top of the full ones, the same order as in PlainFrame; blending
    // depends on order, so the two loops must stay alike.
    for (int i = 0; i < SmallQuads; ++i) {
        const POINT p = SmallAt(i);
        DrawLayerXYWHAlpha(root, scene.small, p.x, p.y, SmallSize, SmallSize, 0, 0, SmallSize,
                           SmallSize, SmallAlpha);
    }
    EndDrawFrameBuffer();
    UpdateFrameBuffer();
    PumpBenchMessages();
}

// --- the plain program --------------------------------------------------------------------

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};

// Texture layers keep their pictures in power-of-two textures.
int PowerOfTwo(int side) {
    int p = 1;
    while (p < side)
        p *= 2;
    return p;
}

// Holds one reference to each object, given back by ReleasePlain. Null members are allowed, so a
// partly built scene can be released too.
struct PlainScene {
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* full = nullptr;
    IDirect3DTexture9* small = nullptr;
};

// Returns a texture the caller must release, or null if it cannot be created. A managed texture
// can be locked directly, and its upload to the device happens when it is first drawn, within the
// warm-up frames.
IDirect3DTexture9* FilledTexture(IDirect3DDevice9* device, int w, int h, uint32_t colour) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(
            device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        // Rows are found through Pitch, in bytes, because the driver may pad a row beyond w * 4
        // bytes.
        for (int y = 0; y < h; ++y)
            std::fill_n(
                reinterpret_cast<uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch), w,
                colour);
        texture->UnlockRect(0);
    }
    return texture;
}

void PlainBegin(IDirect3DDevice9* device) {
    // Only the colour target is cleared. The device has a depth buffer too, but depth testing and
    // writing are switched off below, so its contents do not matter.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

// One quad as the texture layer module draws it: its states, its power-of-two texture, two
// triangles through the frame transform (unscaled: half a pixel up and left).
void PlainQuad(IDirect3DDevice9* device, IDirect3DTexture9* texture, int x, int y, int w, int h,
               uint8_t alpha) {
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up
    // with pixels and linear filtering does not blur. At x = 0 a 32-pixel quad runs from -0.5 to
    // 31.5.
    const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
    // The picture fills only part of its texture: 1280 of 2048 gives u = 0.625, and 720 of 1024
    // gives v = 0.703125. A 32-pixel quad uses the whole texture.
    const float u = static_cast<float>(w) / PowerOfTwo(w);
    const float v = static_cast<float>(h) / PowerOfTwo(h);
    // White leaves the texture's colour unchanged when multiplied, so this vertex colour scales
    // only the alpha.
    const D3DCOLOR colour = D3DCOLOR_ARGB(alpha, 255, 255, 255);
    // Top left, top right, bottom left, bottom right: the order in which a strip of two triangles
    // covers the rectangle.
    const Vertex quad[4] = {{l, t, 0, 1, colour, 0, 0, 0},
                            {r, t, 0, 1, colour, 0, u, 0},
                            {l, b, 0, 1, colour, 0, 0, v},
                            {r, b, 0, 1, colour, 0, u, v}};
    // These states are repeated for each quad although they do not change. Moving them to
    // PlainBegin would make the baseline cheaper and shift the ratio.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // The vertices are copied during the call, so the array may live on the stack.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    device->SetTexture(0, nullptr);
}

// Times from creating the Direct3D object to the first present, again with an empty frame, and
// returns -1 if either the object or the device cannot be made.
double PlainFirstPresent(PlainScene& scene) {
    const double start = BenchNowMs();
    scene.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!scene.direct3D)
        return -1;
    // A windowed back buffer takes the desktop's format here. Its width and height stay 0, which
    // makes Direct3D use the client area of the window.
    D3DDISPLAYMODE mode;
    scene.direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    if (FAILED(scene.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                                D3DCREATE_MULTITHREADED,
                                            &parameters, &scene.device)))
        return -1;
    PlainBegin(scene.device);
    scene.device->EndScene();
    scene.device->Present(nullptr, nullptr, nullptr, nullptr);
    return BenchNowMs() - start;
}

void PlainFrame(const PlainScene& scene) {
    IDirect3DDevice9* device = scene.device;
    PlainBegin(device);
    for (int i = 0; i < FullQuads; ++i) {
        const POINT p = FullAt(i);
        PlainQuad(device, scene.full, p.x, p.y, Width, Height, FullAlpha);
    }
    for (int i = 0; i < SmallQuads; ++i) {
        const POINT p = SmallAt(i);
        PlainQuad(device, scene.small, p.x, p.y, SmallSize, SmallSize, SmallAlpha);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    PumpBenchMessages();
}

// Goes from the textures to the device to the Direct3D object, so each is given up before what it
// was created from. Clearing the scene afterwards leaves no dangling pointers.
void ReleasePlain(PlainScene& scene) {
    for (IUnknown* object :
         {static_cast<IUnknown*>(scene.full), static_cast<IUnknown*>(scene.small),
          static_cast<IUnknown*>(scene.device), static_cast<IUnknown*>(scene.direct3D)})
        if (object)
            object->Release();
    scene = PlainScene();
}

// Frames per second of TimedFrames frames after WarmFrames.
template <typename Frame> double FramesPerSecond(Frame frame) {
    for (int i = 0; i < WarmFrames; ++i)
        frame();
    const double start = BenchNowMs();
    for (int i = 0; i < TimedFrames; ++i)
        frame();
    return 1000.0 * TimedFrames / (BenchNowMs() - start);
}

} // namespace

int main() {
    // Only the presence of the file is tested, relative to the current directory. The choice is
    // made once, before the first InitializeDesplay, and is printed with the results.
    const bool real = GetFileAttributesW(L"../plugin/Pellumar.dll") != INVALID_FILE_ATTRIBUTES;
    SetPluginPath(real ? L"../plugin/" : L"../plugin-fake/");
    window = MakeBenchWindow(L"BrackwenDirect3DBench", Width, Height);
    PumpBenchMessages();
    // The rates start at 0 because the highest is kept, and the times at 1e300 because the lowest
    // is kept.
    double engineFps = 0, plainFps = 0, engineFirst = 1e300, plainFirst = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        const double first = EngineFirstPresent();
        if (first < 0) {
            std::printf("direct3d: the engine's frame buffer could not be made\n");
            return 1;
        }
        engineFirst = std::min(engineFirst, first);
        const EngineScene engine = MakeEngineScene();
        engineFps = std::max(engineFps, FramesPerSecond([&] { EngineFrame(engine); }));
        // The layers go before the display is terminated, and the message pump then clears what
        // the teardown posted before the plain side starts its clock.
        DestroyLayer(engine.full);
        DestroyLayer(engine.small);
        TerminateDesplay();
        PumpBenchMessages();

        PlainScene plain;
        const double plainStart = PlainFirstPresent(plain);
        if (plainStart < 0) {
            std::printf("direct3d: the plain program's device could not be made\n");
            return 1;
        }
        plainFirst = std::min(plainFirst, plainStart);
        // The full texture is 2048 x 1024 and is filled whole, though the quads sample only 1280 x
        // 720 of it. SmallSize is already a power of two.
        plain.full = FilledTexture(plain.device, PowerOfTwo(Width), PowerOfTwo(Height), 0xFF3080C0);
        plain.small = FilledTexture(plain.device, SmallSize, SmallSize, 0xFFE0A020);
        plainFps = std::max(plainFps, FramesPerSecond([&] { PlainFrame(plain); }));
        ReleasePlain(plain);
        PumpBenchMessages();
    }
    std::printf("direct3d: layer module %s\n",
                real ? "Pellumar (plug-in folder)" : "stand-in of the tests (plugin-fake)");
    std::printf("direct3d: %d full-frame + %d small alpha quads at %dx%d\n", FullQuads, SmallQuads,
                Width, Height);
    // Above 1 means the engine is faster here, while in the first-present line below, a ratio of
    // times, above 1 means it is slower. The goal is printed but not enforced.
    std::printf("direct3d: engine %.2f fps, plain Direct3D 9 %.2f fps, ratio %.3f (goal >= 0.90)\n",
                engineFps, plainFps, engineFps / plainFps);
    std::printf("direct3d: first present after creation: engine %.1f ms, plain %.1f ms, "
                "ratio %.2f\n",
                engineFirst, plainFirst, engineFirst / plainFirst);
    DestroyWindow(window);
    return 0;
}
