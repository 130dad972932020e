// Texture layers on the engine's Direct3D frame buffer, against plain D3DX and Direct3D 9,
// each pair measured in the same run:
// - loading a 1280 x 720 PNG into a texture layer from a version-2 archive, against D3DX
//   loading the same bytes from memory into a managed texture on the same device;
// - frames of one full-frame layer and 500 small rotated layers drawn onto the root with
//   DrawLayer by the frame loop, against a plain Direct3D 9 program drawing the same quads on
//   the same window, the two taking turns.
#include "BenchBest.h"
#include "Direct3DFrames.h"
#include "ImageFiles.h"
#include "MurWriter.h"
#include "TempFolder.h"
#include "TestDevice.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace texturetest;

// Both sides must use the same frame and scene sizes. The picture's size also tells it apart from
// the small quads when EngineFrame builds its layers.
constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int LoadRounds = 7;
constexpr int SmallLayers = 500;
constexpr int SmallSide = 48;
constexpr int WarmFrames = 5;
constexpr int TimedFrames = 30;
constexpr int Turns = 2;

// Frames of one engine run: the loads, the scene's set-up, warm-up, timed frames.
constexpr int SceneFrame = 2 * LoadRounds + 1;
// With the values above, the scene is set up at frame 15, timing starts at frame 20 and stops at
// frame 50. Exactly 30 frame intervals lie between the two clock readings.
constexpr int FirstTimed = SceneFrame + WarmFrames;
constexpr int LastFrame = FirstTimed + TimedFrames;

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
    // Times start huge so that the first measurement replaces them. An fps of 0 means the run
    // never reached its last frame, which main treats as failure.
    double layerLoadMs = 1e300, d3dxLoadMs = 1e300;
    double start = 0, fps = 0;
    bool pictureLoaded = false;
    LayerRecord* picture = nullptr;
    std::vector<LayerRecord*> layers;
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

// Called by the frame loop with the frame number, which alone selects the phase: loads, scene
// set-up, warm-up, timing, tear-down. What must last between calls lives in `run`.
void __cdecl EngineFrame(int frame) {
    LayerRecord* root = ScriptRoot();
    if (!root)
        return;
    // Odd frames load through the layer, even ones through D3DX, so frames 1 to 14 give seven of
    // each. Nothing is drawn in these frames.
    if (frame <= 2 * LoadRounds) {
        // The two loads take turns, one a frame.
        if (!run.picture)
            run.picture = CreateLayer(L"Pellumar", 0, 0, 1, 1);
        // The clock starts after the layer exists, so creating it is not counted as loading.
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
        // The layer was created 1 x 1, so reporting 1280 x 720 now shows that it took the
        // picture's size.
        run.pictureLoaded = run.picture->GetWidth(run.picture) == Width &&
                            run.picture->GetHeight(run.picture) == Height;
        for (const Quad& q : Scene()) {
            // The full-frame quad already has its layer in run.picture.
            if (q.w == Width)
                continue;
            LayerRecord* layer = CreateLayer(L"Pellumar", q.x, q.y, q.w, q.h);
            layer->Invoke(layer, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(q.colour));
            layer->SetRotation(layer, q.degrees);
            run.layers.push_back(layer);
        }
    }
    // Read before this frame draws anything; the matching reading at LastFrame is also taken
    // first, so destroying the layers stays outside the measured time.
    if (frame == FirstTimed)
        run.start = BenchNowMs();
    if (frame == LastFrame) {
        run.fps = TimedFrames * 1000.0 / (BenchNowMs() - run.start);
        for (LayerRecord* layer : run.layers)
            DestroyLayer(layer);
        DestroyLayer(run.picture);
        return;
    }
    // Set-up and warm-up frames reach this point too, so the drawing is already running when
    // timing starts. The picture goes first because it covers the whole frame.
    DrawLayer(root, run.picture);
    for (LayerRecord* layer : run.layers)
        DrawLayer(root, layer);
}

// --- the plain program ----------------------------------------------------------------------

struct Vertex {
    // The field order is the one the FVF code below implies: transformed position, diffuse,
    // specular, one texture coordinate pair. Moving a field without changing that code would make
    // Direct3D misread the vertices.
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};

// The caller owns the returned texture and must release it; null means it could not be created.
IDirect3DTexture9* FilledTexture(IDirect3DDevice9* device, UINT side, uint32_t colour) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                     nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        // Pitch is in bytes and may exceed side * 4, so each row's start is computed on a char
        // pointer before the cast to pixels.
        for (UINT y = 0; y < side; ++y)
            std::fill_n(
                reinterpret_cast<uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch),
                side, colour);
        texture->UnlockRect(0);
    }
    return texture;
}

// The quads with their own device on the same window: states as the frame buffer sets them,
// then per quad the module's states, its texture and its corners turned about its centre.
double PlainFramesPerSecond(HWND window) {
    // Returns 0 when no device can be created. Otherwise it builds all textures first, so the
    // timed frames contain only drawing and presenting.
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DDISPLAYMODE mode;
    direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(window, Width, Height, mode.Format);
    // The frame buffer's own set.
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    // A lockable back buffer can cost speed, so leaving it out here would favour the plain side.
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                      &parameters, &device))) {
        direct3D->Release();
        return 0;
    }
    IDirect3DTexture9* picture = nullptr;
    // 2048 x 1024 are the next powers of two above the picture. Without a filter D3DX does not
    // stretch it, so it fills only the top left part.
    D3DXCreateTextureFromFileInMemoryEx(
        device, png.data(), static_cast<UINT>(png.size()), 2048, 1024, 1, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &picture);
    const std::vector<Quad> quads = Scene();
    // textures[i] belongs to quads[i]. Small squares of 48 pixels sit in 64 x 64 textures, the
    // next power of two.
    std::vector<IDirect3DTexture9*> textures = {picture};
    for (size_t i = 1; i < quads.size(); ++i)
        textures.push_back(FilledTexture(device, 64, quads[i].colour));
    double start = 0;
    for (int frame = 0; frame < WarmFrames + TimedFrames; ++frame) {
        if (frame == WarmFrames)
            start = BenchNowMs();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        for (size_t i = 0; i < quads.size(); ++i) {
            const Quad& q = quads[i];
            const UINT side = i == 0 ? 0 : 64;
            // The coordinates end where the used part of the texture ends: 1280 / 2048 = 0.625 and
            // 720 / 1024 = 0.703125 for the picture, 48 / 64 = 0.75 for a small quad. The
            // picture's side of 0 is never divided by.
            const float u = i == 0 ? float(Width) / 2048 : float(q.w) / side;
            const float v = i == 0 ? float(Height) / 1024 : float(q.h) / side;
            // The factor is pi / 180, turning degrees into radians.
            const float a = q.degrees * 0.01745329238474369f, c = std::cos(a), s = std::sin(a);
            const float cx = q.x + q.w / 2.0f, cy = q.y + q.h / 2.0f;
            // Corners run top left, top right, bottom left, bottom right, the order in which a
            // triangle strip forms the rectangle from two triangles.
            const float xs[4] = {float(q.x), float(q.x + q.w), float(q.x), float(q.x + q.w)};
            const float ys[4] = {float(q.y), float(q.y), float(q.y + q.h), float(q.y + q.h)};
            const float us[4] = {0, u, 0, u}, vs[4] = {0, 0, v, v};
            Vertex vertices[4];
            for (int k = 0; k < 4; ++k) {
                const float dx = xs[k] - cx, dy = ys[k] - cy;
                // Direct3D 9 has pixel centres at whole coordinates, so half a pixel is taken off
                // to line texels up with pixels. The unturned picture thus spans -0.5 to 1279.5.
                // White diffuse leaves the texture's colours unchanged when modulated.
                vertices[k] = {dx * c - dy * s + cx - 0.5f,
                               dx * s + dy * c + cy - 0.5f,
                               0,
                               1,
                               0xFFFFFFFFu,
                               0,
                               us[k],
                               vs[k]};
            }
            // These states are the same for all quads but are set again for each one, since the
            // calls belong to the cost being compared.
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
            device->SetTexture(0, textures[i]);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(Vertex));
            device->SetTexture(0, nullptr);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    const double fps = TimedFrames * 1000.0 / (BenchNowMs() - start);
    // Textures go before the device that made them, and a failed creation leaves a null entry to
    // skip.
    for (IDirect3DTexture9* texture : textures)
        if (texture)
            texture->Release();
    device->Release();
    direct3D->Release();
    return fps;
}

} // namespace

int main() {
    // The modules of the runtime folder, found from here whatever the working folder.
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring plugins(exe);
    // The first cut removes the file name, the second the folder holding the program but not the
    // backslash before it: C:\run\bin\a.exe becomes C:\run\bin, then C:\run\.
    plugins.erase(plugins.find_last_of(L'\\'));
    plugins.erase(plugins.find_last_of(L'\\') + 1);
    const std::wstring runtime = plugins;
    plugins += L"plugin\\";
    SetPluginPath(plugins.c_str());

    TempFolder folder(L"texturebench");
    // The archive below is written and found by a relative name, so the temporary folder has to be
    // current first.
    SetCurrentDirectoryW(folder.Path().c_str());
    imagetest::Picture gradient;
    gradient.width = Width;
    gradient.height = Height;
    gradient.pixels = BenchGradient(Width, Height);
    png = imagetest::Encode(gradient, L"image/png");
    // The archive's name becomes the folder part of the path EngineFrame loads: bench.mur with the
    // entry picture.png is read as bench/picture.png.
    imagetest::WriteBytes(L"bench.mur", murtest::WriteArchive(2, {{L"picture.png", png}}));
    InitializeStream();

    double layerLoad = 1e300, d3dxLoad = 1e300, engineFps = 0, plainFps = 0;
    bool loaded = true;
    for (int turn = 0; turn < Turns; ++turn) {
        TestHostWindow plain(Width, Height);
        // On the window's thread, as the engine's device is.
        double fps = 0;
        plain.Invoke([&] { fps = PlainFramesPerSecond(plain.Window()); });
        plainFps = std::max(plainFps, fps);
        // The end of the frame loop closes its window: each run has one of its own.
        TestHostWindow host(Width, Height);
        // A fresh record keeps the previous turn's times and destroyed layers out of this one.
        run = EngineRun();
        if (!RunDirect3DFrames(host, Width, Height, LastFrame, &EngineFrame) || run.fps == 0) {
            std::printf("texture: the engine's Direct3D frame buffer did not run\n");
            return 1;
        }
        // Across turns the shortest load time and the highest frame rate are kept, while one
        // missing picture is enough to mark the whole result.
        layerLoad = std::min(layerLoad, run.layerLoadMs);
        d3dxLoad = std::min(d3dxLoad, run.d3dxLoadMs);
        engineFps = std::max(engineFps, run.fps);
        loaded = loaded && run.pictureLoaded;
    }
    TerminateStream();
    // Windows does not remove a folder that is a process's current directory, so the program
    // leaves it before `folder` goes out of scope.
    SetCurrentDirectoryW(runtime.c_str());

    // The load ratio compares times, so lower is better; the frame ratio compares rates, so higher
    // is better. Goals are only printed and do not change the exit code.
    std::printf("load 1280x720 PNG from a v2 archive into a texture layer: %.2f ms; D3DX from "
                "memory into a managed texture: %.2f ms; ratio %.2f (goal <= 1.25)%s\n",
                layerLoad, d3dxLoad, layerLoad / d3dxLoad, loaded ? "" : " [picture not loaded]");
    std::printf("frames of 1 full-frame + %d rotated %dx%d layers drawn with DrawLayer on the "
                "Direct3D frame buffer: %.1f fps; plain Direct3D 9: %.1f fps; ratio %.2f (goal "
                ">= 0.90)\n",
                SmallLayers, SmallSide, SmallSide, engineFps, plainFps, engineFps / plainFps);
    return 0;
}
