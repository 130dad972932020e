// The Direct3D frame buffer at 1280 x 720: a scene of 200 full-frame and 2,000 small
// alpha-blended textured quads drawn through the engine (frame buffer, layer exports, texture
// layer module), against the fastest plain Direct3D 9 program for the same pixels: its own
// device on the same window, the states set once a frame, the texture only when it changes,
// one draw per quad. The two take turns in one run; the best of the rounds counts. Without
// the plug-in in the plug-in folder the layers are the tests' stand-in module's. Also the time
// from CreateFrameBuffer to the first presented frame against Direct3DCreate9 to the first
// present of a device, each after the other side's device has gone.
#include "BenchClock.h"
#include "BenchLoad.h"
#include "BenchWindow.h"
#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "BrackwenSettings.h"
#include "PlainDevice.h"
#include "display/DisplayState.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <d3dx9.h>
#include <windows.h>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int FullQuads = 200;
constexpr int SmallQuads = 2000;
constexpr int SmallSize = 32;
constexpr uint8_t FullAlpha = 8;
constexpr uint8_t SmallAlpha = 160;
constexpr int WarmFrames = 3;
constexpr int TimedFrames = 8;
constexpr int Rounds = 8;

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

void PlainBegin(IDirect3DDevice9* device) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    SetPlainFrameStates(device);
    SetPlainQuadStates(device);
}

// One quad as the texture layer module draws it, over the top-left w x h of its power-of-two
// texture.
void PlainQuad(IDirect3DDevice9* device, int x, int y, int w, int h, uint8_t alpha) {
    PlainVertex quad[4];
    PlainQuadVertices(quad, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                      static_cast<float>(y + h), static_cast<float>(w) / PowerOfTwo(w),
                      static_cast<float>(h) / PowerOfTwo(h), D3DCOLOR_ARGB(alpha, 255, 255, 255));
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(PlainVertex));
}

// Direct3DCreate9 to the first present of a cleared frame; the device is reset afterwards,
// before it draws the measured frames.
double PlainFirstPresent(PlainScene& scene) {
    const double start = BenchNowMs();
    scene.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    scene.device = CreatePlainDevice(scene.direct3D, window, false);
    if (!scene.device)
        return -1;
    PlainBegin(scene.device);
    scene.device->EndScene();
    scene.device->Present(nullptr, nullptr, nullptr, nullptr);
    const double ms = BenchNowMs() - start;
    return ResetPlainDevice(scene.device, false) ? ms : -1;
}

void PlainFrame(const PlainScene& scene) {
    IDirect3DDevice9* device = scene.device;
    PlainBegin(device);
    device->SetTexture(0, scene.full);
    for (int i = 0; i < FullQuads; ++i) {
        const POINT p = FullAt(i);
        PlainQuad(device, p.x, p.y, Width, Height, FullAlpha);
    }
    device->SetTexture(0, scene.small);
    for (int i = 0; i < SmallQuads; ++i) {
        const POINT p = SmallAt(i);
        PlainQuad(device, p.x, p.y, SmallSize, SmallSize, SmallAlpha);
    }
    device->SetTexture(0, nullptr);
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
    const bool real = GetFileAttributesW(L"../plugin/Pellumar.dll") != INVALID_FILE_ATTRIBUTES;
    SetPluginPath(real ? L"../plugin/" : L"../plugin-fake/");
    window = MakeBenchWindow(L"BrackwenDirect3DBench", Width, Height);
    PumpBenchMessages();
    const std::string loadBefore = BenchLoadAverage();
    double engineFps = 0, plainFps = 0, engineFirst = 1e300, plainFirst = 1e300;
    for (int turn = 0; turn < 2 * Rounds; ++turn) {
        // Each side goes first in every other round.
        const bool engineTurn = (turn % 2 == 0) == (turn / 2 % 2 == 0);
        SettleDirect3D();
        if (engineTurn) {
            const double first = EngineFirstPresent();
            if (first < 0) {
                std::printf("direct3d: the engine's frame buffer could not be made\n");
                return 1;
            }
            engineFirst = std::min(engineFirst, first);
            const EngineScene engine = MakeEngineScene();
            engineFps = std::max(engineFps, FramesPerSecond([&] { EngineFrame(engine); }));
            DestroyLayer(engine.full);
            DestroyLayer(engine.small);
            TerminateDesplay();
        } else {
            PlainScene plain;
            const double first = PlainFirstPresent(plain);
            if (first < 0) {
                std::printf("direct3d: the plain program's device could not be made\n");
                return 1;
            }
            plainFirst = std::min(plainFirst, first);
            plain.full = CreateFilledPlainTexture(plain.device, PowerOfTwo(Width),
                                                  PowerOfTwo(Height), 0xFF3080C0);
            plain.small = CreateFilledPlainTexture(plain.device, SmallSize, SmallSize, 0xFFE0A020);
            plainFps = std::max(plainFps, FramesPerSecond([&] { PlainFrame(plain); }));
            ReleasePlain(plain);
        }
        PumpBenchMessages();
    }
    std::printf("direct3d: layer module %s\n",
                real ? "Pellumar (plug-in folder)" : "stand-in of the tests (plugin-fake)");
    std::printf("direct3d: %d full-frame + %d small alpha quads at %dx%d\n", FullQuads, SmallQuads,
                Width, Height);
    std::printf("direct3d: engine %.2f fps, plain Direct3D 9 %.2f fps, ratio %.3f (goal >= 0.90); "
                "best of %d rounds\n",
                engineFps, plainFps, engineFps / plainFps, Rounds);
    std::printf("direct3d: first present after creation: engine %.1f ms, plain %.1f ms, "
                "ratio %.2f\n",
                engineFirst, plainFirst, engineFirst / plainFirst);
    std::printf("direct3d: load average before %s, after %s\n", loadBefore.c_str(),
                BenchLoadAverage().c_str());
    DestroyWindow(window);
    return 0;
}
