// Texture layers on the engine's Direct3D frame buffer, against plain D3DX and Direct3D 9,
// each pair measured in the same run:
// - loading a 1280 x 720 PNG into a texture layer from a version-2 archive, against D3DX
//   loading the same bytes from memory into a managed texture on the same device;
// - frames of one full-frame layer and 500 small layers rotated about their centres, drawn
//   onto the root with DrawLayer by the frame loop, against the fastest plain Direct3D 9
//   program for the same pixels: its own device on a window of the same size, the states set
//   once a frame, one texture and one draw per quad. The two take turns, each after the
//   other's device has gone; the best of the turns counts, and their last frames are
//   compared pixel by pixel.
#include "BenchBest.h"
#include "BenchLoad.h"
#include "ChannelDistance.h"
#include "Direct3DFrames.h"
#include "ImageFiles.h"
#include "MurWriter.h"
#include "PlainDevice.h"
#include "TempFolder.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace texturetest;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int LoadRounds = 7;
constexpr int SmallLayers = 500;
constexpr int SmallSide = 48;
constexpr int WarmFrames = 5;
constexpr int TimedFrames = 60;
constexpr int Turns = 5;

// Frames of one engine run: the loads, the scene's set-up, warm-up, timed frames, one frame
// that is read back, the teardown.
constexpr int SceneFrame = 2 * LoadRounds + 1;
constexpr int FirstTimed = SceneFrame + WarmFrames;
constexpr int ReadFrame = FirstTimed + TimedFrames;
constexpr int LastFrame = ReadFrame + 1;

// Encoded once by main before either side runs. The archive is written from these same bytes, so
// both loaders decode identical data.
std::vector<uint8_t> png;

// A rectangle in frame pixels before it is turned, with the angle in degrees and the colour as
// ARGB.
struct Quad {
    int x, y, w, h;
    float degrees;
    uint32_t colour;
};

// The scene both sides draw: the picture over the whole frame, then the small quads.
std::vector<Quad> Scene() {
    // The picture comes first because later quads are drawn over it. Its colour 0 is never used:
    // the engine skips this entry by its width, and the plain program starts filling textures at
    // index 1.
    std::vector<Quad> quads = {{0, 0, Width, Height, 0.0f, 0}};
    // The remainders keep each unturned square inside the frame. For i = 100 they give x = 3700 %
    // 1232 = 4, y = 5300 % 672 = 596 and 340 degrees, with colour 0xC064C92C. From i = 255 the
    // colour product exceeds 24 bits, and the mask stops it from spilling into the alpha of 0xC0,
    // which makes every small quad blend.
    for (int i = 0; i < SmallLayers; ++i)
        quads.push_back({(i * 37) % (Width - SmallSide), (i * 53) % (Height - SmallSide), SmallSide,
                         SmallSide, static_cast<float>(i * 7 % 360),
                         0xC0000000u | ((i * 0x010203u) & 0xFFFFFFu)});
    return quads;
}

// --- through the engine ---------------------------------------------------------------------

struct EngineRun {
    double layerLoadMs = 1e300, d3dxLoadMs = 1e300;
    double start = 0, fps = 0;
    bool pictureLoaded = false;
    LayerRecord* picture = nullptr;
    std::vector<LayerRecord*> layers;
    // The frame after the timed ones, as drawn.
    Readback last;
} run;

// Releases the texture at once, so each round pays for creating and decoding a new one.
void D3dxLoad(IDirect3DDevice9* device) {
    IDirect3DTexture9* texture = nullptr;
    // NONPOW2 keeps the size at 1280 x 720 instead of rounding it up to powers of two, and a
    // single level without filters leaves out mipmap and scaling work.
    D3DXCreateTextureFromFileInMemoryEx(device, png.data(), static_cast<UINT>(png.size()),
                                        D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                        D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture);
    if (texture)
        texture->Release();
}

void __cdecl EngineFrame(int frame) {
    LayerRecord* root = ScriptRoot();
    if (!root)
        return;
    if (frame <= 2 * LoadRounds) {
        // The two loads take turns, one a frame.
        if (!run.picture)
            run.picture = CreateLayer(L"Pellumar", 0, 0, 1, 1);
        const double start = BenchNowMs();
        if (frame % 2)
            LoadImageLayer(run.picture, L"bench/picture.png");
        else
            D3dxLoad(DeviceOf(root));
        double& best = frame % 2 ? run.layerLoadMs : run.d3dxLoadMs;
        best = std::min(best, BenchNowMs() - start);
        return;
    }
    if (frame == SceneFrame) {
        run.pictureLoaded = run.picture->GetWidth(run.picture) == Width &&
                            run.picture->GetHeight(run.picture) == Height;
        for (const Quad& q : Scene()) {
            if (q.w == Width)
                continue;
            LayerRecord* layer = CreateLayer(L"Pellumar", q.x, q.y, q.w, q.h);
            layer->Invoke(layer, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(q.colour));
            layer->SetRotation(layer, q.degrees);
            layer->SetPivot(layer, q.w / 2, q.h / 2);
            run.layers.push_back(layer);
        }
    }
    if (frame == FirstTimed)
        run.start = BenchNowMs();
    if (frame == ReadFrame)
        run.fps = TimedFrames * 1000.0 / (BenchNowMs() - run.start);
    if (frame == LastFrame) {
        for (LayerRecord* layer : run.layers)
            DestroyLayer(layer);
        DestroyLayer(run.picture);
        return;
    }
    DrawLayer(root, run.picture);
    for (LayerRecord* layer : run.layers)
        DrawLayer(root, layer);
    if (frame == ReadFrame)
        run.last = ReadRenderTarget(DeviceOf(root));
}

// --- the plain program ----------------------------------------------------------------------

// Quad q over [0, u] x [0, v] of its texture, its corners turned about its centre.
void RotatedQuad(PlainVertex (&quad)[4], const Quad& q, float u, float v) {
    PlainQuadVertices(quad, float(q.x), float(q.y), float(q.x + q.w), float(q.y + q.h), u, v,
                      0xFFFFFFFFu);
    const float a = q.degrees * 0.01745329238474369f, c = std::cos(a), s = std::sin(a);
    // About the centre, in the half-pixel-shifted coordinates the corners already have.
    const float cx = q.x + q.w / 2.0f - 0.5f, cy = q.y + q.h / 2.0f - 0.5f;
    for (PlainVertex& corner : quad) {
        const float dx = corner.x - cx, dy = corner.y - cy;
        corner.x = dx * c - dy * s + cx;
        corner.y = dx * s + dy * c + cy;
    }
}

struct PlainRun {
    double fps = 0;
    Readback last;
};

// The quads with their own device on the same window: the frame's states once, then per quad
// its texture and its corners.
PlainRun PlainFrames(HWND window) {
    PlainRun result;
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = CreatePlainDevice(direct3D, window, false);
    if (!device || !ResetPlainDevice(device, false)) {
        if (device)
            device->Release();
        if (direct3D)
            direct3D->Release();
        return result;
    }
    IDirect3DTexture9* picture = nullptr;
    D3DXCreateTextureFromFileInMemoryEx(
        device, png.data(), static_cast<UINT>(png.size()), 2048, 1024, 1, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &picture);
    const std::vector<Quad> quads = Scene();
    std::vector<IDirect3DTexture9*> textures = {picture};
    for (size_t i = 1; i < quads.size(); ++i)
        textures.push_back(CreateFilledPlainTexture(device, 64, 64, quads[i].colour));
    double start = 0;
    for (int frame = 0; frame <= WarmFrames + TimedFrames; ++frame) {
        if (frame == WarmFrames)
            start = BenchNowMs();
        if (frame == WarmFrames + TimedFrames)
            result.fps = TimedFrames * 1000.0 / (BenchNowMs() - start);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        SetPlainFrameStates(device);
        SetPlainQuadStates(device);
        for (size_t i = 0; i < quads.size(); ++i) {
            PlainVertex quad[4];
            if (i == 0)
                PlainQuadVertices(quad, 0, 0, Width, Height, Width / 2048.0f, Height / 1024.0f,
                                  0xFFFFFFFFu);
            else
                RotatedQuad(quad, quads[i], quads[i].w / 64.0f, quads[i].h / 64.0f);
            device->SetTexture(0, textures[i]);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(PlainVertex));
        }
        device->EndScene();
        if (frame == WarmFrames + TimedFrames)
            result.last = ReadRenderTarget(device);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    device->SetTexture(0, nullptr);
    for (IDirect3DTexture9* texture : textures)
        if (texture)
            texture->Release();
    device->Release();
    direct3D->Release();
    return result;
}

// Pixels whose colours differ by more than blending and filtering round.
int DifferingPixels(const Readback& a, const Readback& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return -1;
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += Distance(a.pixels[i], b.pixels[i]) > 2;
    return differing;
}

} // namespace

int main() {
    // The modules of the runtime folder, found from here whatever the working folder.
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring plugins(exe);
    plugins.erase(plugins.find_last_of(L'\\'));
    plugins.erase(plugins.find_last_of(L'\\') + 1);
    const std::wstring runtime = plugins;
    plugins += L"plugin\\";
    SetPluginPath(plugins.c_str());

    TempFolder folder(L"texturebench");
    SetCurrentDirectoryW(folder.Path().c_str());
    imagetest::Picture gradient;
    gradient.width = Width;
    gradient.height = Height;
    gradient.pixels = BenchGradient(Width, Height);
    png = imagetest::Encode(gradient, L"image/png");
    imagetest::WriteBytes(L"bench.mur", murtest::WriteArchive(2, {{L"picture.png", png}}));
    InitializeStream();

    const std::string loadBefore = BenchLoadAverage();
    double layerLoad = 1e300, d3dxLoad = 1e300, engineFps = 0, plainFps = 0;
    bool loaded = true;
    Readback engineLast, plainLast;
    for (int turn = 0; turn < 2 * Turns; ++turn) {
        // Each side goes first in every other pair of turns.
        const bool engine = (turn % 2 == 0) == (turn / 2 % 2 == 0);
        SettleDirect3D();
        if (!engine) {
            TestHostWindow plain(Width, Height);
            // On the window's thread, as the engine's device is made.
            PlainRun result;
            plain.Invoke([&] { result = PlainFrames(plain.Window()); });
            if (result.fps == 0) {
                std::printf("texture: the plain program's device could not be made\n");
                return 1;
            }
            plainFps = std::max(plainFps, result.fps);
            plainLast = result.last;
            continue;
        }
        // The end of the frame loop closes its window: each run has one of its own.
        TestHostWindow host(Width, Height);
        run = EngineRun();
        if (!RunDirect3DFrames(host, Width, Height, LastFrame, &EngineFrame) || run.fps == 0) {
            std::printf("texture: the engine's Direct3D frame buffer did not run\n");
            return 1;
        }
        layerLoad = std::min(layerLoad, run.layerLoadMs);
        d3dxLoad = std::min(d3dxLoad, run.d3dxLoadMs);
        engineFps = std::max(engineFps, run.fps);
        loaded = loaded && run.pictureLoaded;
        engineLast = run.last;
    }
    TerminateStream();
    SetCurrentDirectoryW(runtime.c_str());

    std::printf("load 1280x720 PNG from a v2 archive into a texture layer: %.2f ms; D3DX from "
                "memory into a managed texture: %.2f ms; ratio %.2f (goal <= 1.25)%s\n",
                layerLoad, d3dxLoad, layerLoad / d3dxLoad, loaded ? "" : " [picture not loaded]");
    std::printf("frames of 1 full-frame + %d rotated %dx%d layers drawn with DrawLayer on the "
                "Direct3D frame buffer: %.1f fps; plain Direct3D 9: %.1f fps; ratio %.2f (goal "
                ">= 0.90); best of %d turns each\n",
                SmallLayers, SmallSide, SmallSide, engineFps, plainFps, engineFps / plainFps,
                Turns);
    std::printf("pixels of the last frames that differ: %d of %d; load average before %s, after "
                "%s\n",
                DifferingPixels(engineLast, plainLast), Width * Height, loadBefore.c_str(),
                BenchLoadAverage().c_str());
    return 0;
}
