// A text-sized texture layer (1280 x 240, a 2048 x 256 texture) whose pixels change one
// glyph-sized box at a time, as text grows, each change drawn and waited for: through the
// texture layer's "LockRect" of the box's rows and "Unlock", and its "Lock" of the whole
// texture, against a plain Direct3D 9 program that locks the same rows (or the whole
// texture) of a texture of the same kind and draws the same quad, the two taking turns.
#include "BenchBest.h"
#include "BrackwenLayer.h"
#include "TestDevice.h"

#include <cstdio>
#include <windows.h>

namespace {

using namespace texturetest;

constexpr int Width = 1280;
constexpr int Height = 240;
constexpr int TextureWidth = 2048;
constexpr int TextureHeight = 256;
constexpr int BoxWidth = 32;
constexpr int BoxHeight = 34;
constexpr int Steps = 150;
constexpr int Rounds = 7;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};

// Where the box of change i lies: along a line, then the next line, as text advances.
RECT Box(int i) {
    const int perLine = Width / BoxWidth;
    const int x = i % perLine * BoxWidth;
    const int y = i / perLine % (Height / BoxHeight) * BoxHeight;
    return {x, y, x + BoxWidth, y + BoxHeight};
}

RECT Rows(const RECT& box) {
    return {0, box.top, TextureWidth, box.bottom};
}

// Writes the box into rows that start at the pixel (origin.left, origin.top).
void WriteBox(uint8_t* bits, int pitch, const RECT& origin, const RECT& box, uint32_t colour) {
    for (LONG y = box.top; y < box.bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(bits + (y - origin.top) * pitch);
        for (LONG x = box.left; x < box.right; ++x)
            row[x - origin.left] = colour;
    }
}

// Until the device has done everything asked of it, the upload included.
void Finish(IDirect3DQuery9* query) {
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
    }
}

void DrawPlain(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
    const float u = static_cast<float>(Width) / TextureWidth;
    const float v = static_cast<float>(Height) / TextureHeight;
    const Vertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                            {Width, 0, 0, 1, 0xFFFFFFFFu, 0, u, 0},
                            {0, Height, 0, 1, 0xFFFFFFFFu, 0, 0, v},
                            {Width, Height, 0, 1, 0xFFFFFFFFu, 0, u, v}};
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    device->SetTexture(0, nullptr);
}

struct Module {
    LayerModuleInstantiationLayerFunction instantiate = nullptr;
    bool Load() {
        HMODULE module = LoadLibraryW(L"..\\plugin\\Pellumar.dll");
        auto initialize =
            reinterpret_cast<LayerModuleInitializeFunction>(GetProcAddress(module, "Initialize"));
        instantiate = reinterpret_cast<LayerModuleInstantiationLayerFunction>(
            GetProcAddress(module, "InstantiationLayer"));
        return initialize && instantiate && initialize(&Manager(), 0) == 1;
    }
};

intptr_t Call(LayerRecord* layer, const wchar_t* command, intptr_t a = 0, intptr_t b = 0) {
    return layer->Invoke(layer, command, a, b);
}

// The texture layer: each change locks the rows of its box, or the whole texture.
double EngineMs(LayerRecord* layer, LayerRecord* root, IDirect3DQuery9* query, bool rows) {
    IDirect3DDevice9* device = Device();
    return BenchBestMs(
               Rounds,
               [&] {
                   for (int i = 0; i < Steps; ++i) {
                       const RECT box = Box(i);
                       const RECT area = rows ? Rows(box) : RECT{0, 0, TextureWidth, TextureHeight};
                       int32_t pitch = 0;
                       auto bits = reinterpret_cast<uint8_t*>(
                           rows ? Call(layer, LAYER_COMMAND_LOCK_RECT,
                                       reinterpret_cast<intptr_t>(&area),
                                       reinterpret_cast<intptr_t>(&pitch))
                                : Call(layer, LAYER_COMMAND_LOCK,
                                       reinterpret_cast<intptr_t>(&pitch)));
                       if (bits)
                           WriteBox(bits, pitch, area, box, 0xFF000000u | (i * 0x10101u));
                       Call(layer, LAYER_COMMAND_UNLOCK);
                       device->BeginScene();
                       layer->Draw(layer, root, 0, 0, Width, Height, 0, 0, Width, Height);
                       device->EndScene();
                       Finish(query);
                   }
               }) /
           Steps;
}

// The plain program on a managed texture, or on a system-memory twin uploaded to a render
// target by its dirty rows, as a render-target layer keeps its pixels.
double PlainMs(IDirect3DTexture9* texture, IDirect3DTexture9* twin, IDirect3DQuery9* query,
               bool rows) {
    IDirect3DDevice9* device = Device();
    return BenchBestMs(
               Rounds,
               [&] {
                   for (int i = 0; i < Steps; ++i) {
                       const RECT box = Box(i);
                       const RECT area = rows ? Rows(box) : RECT{0, 0, TextureWidth, TextureHeight};
                       IDirect3DTexture9* locked = twin ? twin : texture;
                       D3DLOCKED_RECT lock;
                       if (SUCCEEDED(locked->LockRect(0, &lock, &area, 0))) {
                           WriteBox(static_cast<uint8_t*>(lock.pBits), lock.Pitch, area, box,
                                    0xFF000000u | (i * 0x10101u));
                           locked->UnlockRect(0);
                       }
                       if (twin)
                           device->UpdateTexture(twin, texture);
                       device->BeginScene();
                       DrawPlain(device, texture);
                       device->EndScene();
                       Finish(query);
                   }
               }) /
           Steps;
}

void Report(const char* name, double engine, const char* baseline, double plain) {
    std::printf("%-34s %7.3f ms   %-34s %7.3f ms   ratio %.3f\n", name, engine, baseline, plain,
                engine / plain);
}

} // namespace

int main() {
    UseBackBufferSize(Width, Height);
    IDirect3DDevice9* device = Device();
    Module pellumar;
    if (!device || !pellumar.Load()) {
        std::printf("no device or no texture layer module\n");
        return 1;
    }
    IDirect3DQuery9* query = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query))) {
        std::printf("no event query\n");
        return 1;
    }
    LayerRecord* root = pellumar.instantiate(0, 0, Width, Height);
    Manager().root = root;
    LayerRecord* text = pellumar.instantiate(0, 0, Width, Height);
    LayerRecord* target = pellumar.instantiate(0, 0, Width, Height);
    Call(target, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceRenderTarget);
    IDirect3DTexture9 *managed = nullptr, *twin = nullptr, *rendered = nullptr;
    device->CreateTexture(TextureWidth, TextureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                          &managed, nullptr);
    // A render-target layer is at least 2048 x 2048.
    device->CreateTexture(TextureWidth, TextureWidth, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                          &twin, nullptr);
    device->CreateTexture(TextureWidth, TextureWidth, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                          D3DPOOL_DEFAULT, &rendered, nullptr);
    if (!managed || !twin || !rendered) {
        std::printf("no textures\n");
        return 1;
    }
    std::printf("a %d x %d box of a %d x %d layer changed, drawn and waited for, per change\n",
                BoxWidth, BoxHeight, Width, Height);
    double engine[4] = {}, plain[4] = {};
    for (int turn = 0; turn < 2; ++turn) {
        auto best = [](double& to, double ms) { to = to == 0 ? ms : std::min(to, ms); };
        best(engine[0], EngineMs(text, root, query, true));
        best(plain[0], PlainMs(managed, nullptr, query, true));
        best(plain[1], PlainMs(managed, nullptr, query, false));
        best(engine[1], EngineMs(text, root, query, false));
        best(engine[2], EngineMs(target, root, query, true));
        best(plain[2], PlainMs(rendered, twin, query, true));
    }
    Report("LockRect of its rows (texture)", engine[0], "plain: lock of those rows", plain[0]);
    Report("Lock of the whole texture", engine[1], "plain: lock of the whole", plain[1]);
    Report("LockRect of its rows, render target", engine[2], "plain: twin rows, UpdateTexture",
           plain[2]);
    Report("LockRect of rows against whole Lock", engine[0], "Lock of the whole texture",
           engine[1]);
    query->Release();
    rendered->Release();
    twin->Release();
    managed->Release();
    target->Release(target);
    text->Release(text);
    Manager().root = nullptr;
    root->Release(root);
    return 0;
}
