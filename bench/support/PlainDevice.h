#pragma once

// The plain Direct3D 9 programs' device: the fastest one for what they draw, so that the engine
// is measured against a floor and not against a handicapped program.

#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

// The parameters of a windowed device over the window's client area: one discarded back
// buffer, presented at once, with a D24S8 depth-stencil buffer only when the program uses one.
inline D3DPRESENT_PARAMETERS PlainPresentParameters(D3DFORMAT format, bool depthStencil) {
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferFormat = format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = depthStencil ? TRUE : FALSE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

// A device on the window, drawn on from the calling thread only; null when none can be made.
// Reset it before drawing frames that are measured (ResetPlainDevice).
inline IDirect3DDevice9* CreatePlainDevice(IDirect3D9* direct3D, HWND window, bool depthStencil) {
    D3DDISPLAYMODE mode = {};
    if (!direct3D || FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        return nullptr;
    for (DWORD vertexProcessing :
         {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING}) {
        D3DPRESENT_PARAMETERS parameters = PlainPresentParameters(mode.Format, depthStencil);
        IDirect3DDevice9* device = nullptr;
        if (SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                             vertexProcessing, &parameters, &device)) &&
            device)
            return device;
    }
    return nullptr;
}

// Resets the device to the parameters it was made with. Under Wine a device made on a window
// soon after the window was shown, or after another device on it went away, presents
// through a slow path (500 small quads a frame ran at less than half the rate) until its
// first reset. The engine's frame buffer resets its device when it brings the window into its
// mode, so without this the plain side would pay for what the engine never meets.
inline bool ResetPlainDevice(IDirect3DDevice9* device, bool depthStencil) {
    D3DDISPLAYMODE mode = {};
    if (!device || FAILED(device->GetDisplayMode(0, &mode)))
        return false;
    D3DPRESENT_PARAMETERS parameters = PlainPresentParameters(mode.Format, depthStencil);
    return SUCCEEDED(device->Reset(&parameters));
}

// The frame states every plain program sets once per frame, as the engine's frame buffer
// does: no depth test or lighting, bilinear clamped sampling.
inline void SetPlainFrameStates(IDirect3DDevice9* device) {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

// Alpha-blended textured quads tinted by their vertices' colour, the states the texture
// layers set on every draw: the plain programs set them once and then only change textures.
inline void SetPlainQuadStates(IDirect3DDevice9* device) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The texture layers' vertex: position after the frame transform, colour, unused specular,
// texture coordinates.
struct PlainVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v;
};

// An upright quad from (left, top) to (right, bottom) in back-buffer pixels, half a pixel up
// and left as the unscaled frame transform puts it, over [0, u] x [0, v] of its texture.
inline void PlainQuadVertices(PlainVertex (&quad)[4], float left, float top, float right,
                              float bottom, float u, float v, D3DCOLOR colour) {
    left -= 0.5f, top -= 0.5f, right -= 0.5f, bottom -= 0.5f;
    quad[0] = {left, top, 0, 1, colour, 0, 0, 0};
    quad[1] = {right, top, 0, 1, colour, 0, u, 0};
    quad[2] = {left, bottom, 0, 1, colour, 0, 0, v};
    quad[3] = {right, bottom, 0, 1, colour, 0, u, v};
}

// Lets what released devices still do in the background finish before the next thing is
// timed. Under Wine the next Direct3DCreate9 in the process waits for it (after the engine's
// frame buffer went away the next one took 200 ms instead of 85), so one made and dropped here
// takes that wait out of whichever side is measured next.
inline void SettleDirect3D() {
    if (IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION))
        direct3D->Release();
}

// A managed A8R8G8B8 texture of width x height filled with one colour, as texture layers keep
// a filled picture; null when it cannot be made.
inline IDirect3DTexture9* CreateFilledPlainTexture(IDirect3DDevice9* device, UINT width,
                                                   UINT height, uint32_t colour) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return nullptr;
    }
    for (UINT y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
        std::fill_n(row, width, colour);
    }
    texture->UnlockRect(0);
    return texture;
}
