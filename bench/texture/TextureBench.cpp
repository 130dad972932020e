// Texture layers against plain Direct3D 9 and D3DX, measured in the same run:
// - loading a 1280 x 720 PNG into a texture layer from a version-2 archive, against D3DX
//   loading the same bytes from memory into a managed texture;
// - a frame of one full-frame layer and 500 small rotated layers drawn onto the root with
//   DrawLayer, against a plain Direct3D 9 loop drawing the same quads with the same textures.
// The device is the test's own on a window, handed to Pellumar through a seven-slot manager
// of the tests.
#include "BenchBest.h"
#include "Brackwen.h"
#include "ImageFiles.h"
#include "MurWriter.h"
#include "TempFolder.h"
#include "TestDevice.h"
#include "Texture.h"
#include "TextureLayerRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using texturetest::Device;
using texturetest::Manager;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Rounds = 7;
constexpr int SmallLayers = 500;
constexpr int SmallSide = 48;
constexpr int Frames = 30;

template <typename Work> double Best(Work work) {
    return BenchBestMs(Rounds, work);
}

imagetest::Picture Gradient() {
    imagetest::Picture p;
    p.width = Width;
    p.height = Height;
    p.pixels = BenchGradient(Width, Height);
    return p;
}

d3d9::Texture* TextureOf(LayerRecord* layer) {
    return reinterpret_cast<TextureLayerRecord*>(layer)->texture;
}

struct Placement {
    LayerRecord* layer;
    int x, y, w, h;
    float degrees;
};

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};

// The plain program: states once a frame, then per quad its corners turned about its centre,
// its texture and one DrawPrimitiveUP.
void DrawPlain(const std::vector<Placement>& quads) {
    IDirect3DDevice9* device = Device();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    for (const Placement& q : quads) {
        IDirect3DTexture9* texture = TextureOf(q.layer)->DeviceTexture();
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        const float a = q.degrees * 0.01745329238474369f, c = std::cos(a), s = std::sin(a);
        const float cx = q.x + q.w / 2.0f, cy = q.y + q.h / 2.0f;
        const float u = float(q.w) / desc.Width, v = float(q.h) / desc.Height;
        const float xs[4] = {float(q.x), float(q.x + q.w), float(q.x), float(q.x + q.w)};
        const float ys[4] = {float(q.y), float(q.y), float(q.y + q.h), float(q.y + q.h)};
        const float us[4] = {0, u, 0, u}, vs[4] = {0, 0, v, v};
        Vertex vertices[4];
        for (int i = 0; i < 4; ++i) {
            const float dx = xs[i] - cx, dy = ys[i] - cy;
            vertices[i] = {
                dx * c - dy * s + cx, dx * s + dy * c + cy, 0, 1, 0xFFFFFFFFu, 0, us[i], vs[i]};
        }
        device->SetTexture(0, texture);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(Vertex));
    }
    device->SetTexture(0, nullptr);
}

// Frames per second of Frames frames of draw, each cleared, drawn and presented.
template <typename Draw> double FrameRate(Draw draw) {
    const double ms = Best([&] {
        for (int f = 0; f < Frames; ++f) {
            texturetest::BeginFrame(0xFF000000u);
            draw();
            texturetest::EndFrame();
            Device()->Present(nullptr, nullptr, nullptr, nullptr);
        }
    });
    return Frames * 1000.0 / ms;
}

} // namespace

int main() {
    texturetest::UseBackBufferSize(Width, Height);
    if (!Device())
        return 1;
    // The module from the runtime folder, with the test's manager, before the engine loads it.
    HMODULE pellumar = LoadLibraryW(L"..\\plugin\\Pellumar.dll");
    auto initialize = reinterpret_cast<LayerModuleInitializeFunction>(
        reinterpret_cast<void*>(GetProcAddress(pellumar, reinterpret_cast<LPCSTR>(3))));
    if (!initialize || initialize(&Manager(), 0) != 1) {
        std::printf("Pellumar.dll not found\n");
        return 1;
    }
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring plugins(exe);
    plugins.erase(plugins.find_last_of(L'\\'));
    plugins.erase(plugins.find_last_of(L'\\') + 1);
    plugins += L"plugin\\";
    SetPluginPath(plugins.c_str());

    TempFolder folder(L"texturebench");
    SetCurrentDirectoryW(folder.Path().c_str());
    const std::vector<uint8_t> png = imagetest::Encode(Gradient(), L"image/png");
    imagetest::WriteBytes(L"bench.mur", murtest::WriteArchive(2, {{L"picture.png", png}}));
    InitializeStream();

    LayerRecord* loaded = CreateLayer(L"Pellumar", 0, 0, 1, 1);
    const double layerMs = Best([&] { LoadImageLayer(loaded, L"bench/picture.png"); });
    const double d3dxMs = Best([&] {
        IDirect3DTexture9* texture = nullptr;
        D3DXCreateTextureFromFileInMemoryEx(Device(), png.data(), static_cast<UINT>(png.size()),
                                            D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                            D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture);
        if (texture)
            texture->Release();
    });
    // Parts of the layer's load, to tell where a ratio comes from.
    const double infoMs = Best([&] {
        D3DXIMAGE_INFO info;
        D3DXGetImageInfoFromFileInMemory(png.data(), static_cast<UINT>(png.size()), &info);
    });
    const double readMs = Best([&] {
        StreamHandle* s = OpenStream(L"bench/picture.png", OpenRead);
        std::vector<uint8_t> b(static_cast<size_t>(s->GetSize(s)));
        s->Read(s, b.data(), static_cast<uint32_t>(b.size()));
        CloseStream(s);
    });
    const bool pictureOk = loaded->GetWidth(loaded) == Width && loaded->GetHeight(loaded) == Height;

    // The frame: the loaded picture over the whole frame, 500 small rotated layers over it.
    LayerRecord* root = CreateLayer(L"Pellumar", 0, 0, Width, Height);
    Manager().root = root;
    std::vector<Placement> quads = {{loaded, 0, 0, Width, Height, 0.0f}};
    for (int i = 0; i < SmallLayers; ++i) {
        LayerRecord* small = CreateLayer(L"Pellumar", (i * 37) % (Width - SmallSide),
                                         (i * 53) % (Height - SmallSide), SmallSide, SmallSide);
        small->Invoke(small, LAYER_COMMAND_FILL_RECT, 0,
                      static_cast<intptr_t>(0xC0000000u | (i * 0x010203u & 0xFFFFFFu)));
        small->SetRotation(small, static_cast<float>(i * 7 % 360));
        quads.push_back({small, small->GetPosX(small), small->GetPosY(small), SmallSide, SmallSide,
                         small->GetRotation(small)});
    }
    // Both paths alternate, so that neither gains from the other's warm-up; best of each.
    double layerFps = 0, plainFps = 0;
    for (int pass = 0; pass < 3; ++pass) {
        plainFps = std::max(plainFps, FrameRate([&] { DrawPlain(quads); }));
        layerFps = std::max(layerFps, FrameRate([&] {
                                for (const Placement& q : quads)
                                    DrawLayer(root, q.layer);
                            }));
    }

    std::printf("texture: device of the test's own window (the engine's Direct3D frame buffer "
                "is not used)\n");
    std::printf("load 1280x720 PNG from a v2 archive into a texture layer: %.2f ms; D3DX from "
                "memory into a managed texture: %.2f ms; ratio %.2f (goal <= 1.25)%s\n",
                layerMs, d3dxMs, layerMs / d3dxMs, pictureOk ? "" : " [picture not loaded]");
    std::printf("  of which: reading the archive entry %.2f ms, D3DXGetImageInfoFromFileInMemory "
                "%.2f ms\n",
                readMs, infoMs);
    std::printf("frame of 1 full-frame + %d rotated %dx%d layers through DrawLayer: %.1f fps; "
                "plain Direct3D 9: %.1f fps; ratio %.2f (goal >= 0.90)\n",
                SmallLayers, SmallSide, SmallSide, layerFps, plainFps, layerFps / plainFps);
    for (Placement& q : quads)
        if (q.layer != loaded)
            DestroyLayer(q.layer);
    DestroyLayer(loaded);
    DestroyLayer(root);
    TerminateStream();
    SetCurrentDirectoryW(plugins.c_str());
    return 0;
}
