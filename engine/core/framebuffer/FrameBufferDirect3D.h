#pragma once

#include "direct3d/D3d9Manager.h"
#include "framebuffer/FrameBuffer.h"

#include <d3dx9.h>

// The frame buffer of Direct3D buffering: a Direct3D 9 device on the program's window, the
// root layer a render-target texture layer of the current layer module, each frame drawn
// between scene begin and end with the frame transform and presented. A lost device and a
// window-mode switch give every live layer "Reset" before the device is reset and "Restore"
// after. Layer modules reach it through the manager they got in Initialize.
class FrameBufferDirect3D : public FrameBuffer, public d3d9::D3d9Manager {
public:
    FrameBufferDirect3D();
    ~FrameBufferDirect3D() override;

    // Fails, with nothing left made, when there is no device or no root layer.
    bool Create(HWND window, int clientWidth, int clientHeight) override;
    bool Destroy() override;
    // On the window's thread: resets a device that can be reset, once per call. False while
    // the device is lost or the reset failed; the next failed present asks again.
    bool Notify() override;
    // False, with nothing asked of the device, while it waits for its reset.
    bool BeginDraw() override;
    bool RenewDraw() override;
    bool EndDraw() override;
    bool Update(LayerRecord* root) override;
    LayerRecord* GetRootLayer() override;
    bool BeginWindowModeChange() override;
    bool EndWindowModeChange() override;
    // Only inside the scene that BeginDraw opened on a device that can draw.
    bool FrameDrawn() const override;
    // The root's drawing reaches the device's render target, not its texture: the fill goes
    // there too, over the rectangle (frame coordinates) as the frame transform places it.
    // Not filled while the device cannot draw.
    bool FillRoot(const RECT* rect, uint32_t colour, bool& filled) override;

    bool InitDevice();
    bool CreateSurfaces(int frameWidth, int frameHeight);
    bool OnDeviceLost();
    bool OnDeviceReset(int frameWidth, int frameHeight);
    bool ReleaseSurfaces();
    bool ReleaseDevice();

    // Whether the device waits for a reset that has not succeeded yet.
    bool DeviceLost() const { return deviceLost_; }

    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DTexture9* renderTarget = nullptr;
    IDirect3DTexture9* systemTexture = nullptr;
    ID3DXSprite* sprite = nullptr;
    D3DPRESENT_PARAMETERS windowedParameters = {};
    D3DPRESENT_PARAMETERS fullScreenParameters = {};
    D3DPRESENT_PARAMETERS* currentParameters = nullptr;
    bool initialized = false;

private:
    // The screen matrix for the mapped rectangle, translated by -offset.
    void SetScreenMatrix(float offset);
    // The two textures of the frame's size that are missing.
    void CreateTextures(int frameWidth, int frameHeight);
    // One Reset with the current parameters, under the frame-buffer lock; on success the owed
    // window style, then OnDeviceReset.
    bool TryReset();

    bool deviceLost_ = false;
    // "Reset" went to the layers and "Restore" has not yet.
    bool layersReleased_ = false;
    // A window-mode switch whose style waits for its device reset.
    bool styleOwed_ = false;
    bool inScene_ = false;
};
