#pragma once

#include "framebuffer/FrameBuffer.h"

// The frame buffer of GDI buffering: the root layer is an ordinary layer of the frame's
// size, copied into the window one to one in windowed mode and stretched in full screen.
class FrameBufferGDI : public FrameBuffer {
public:
    FrameBufferGDI();
    // Retires the root layer it made: the registry keeps it for the scripter module.
    ~FrameBufferGDI() override;

    bool Create(HWND window, int clientWidth, int clientHeight) override;
    bool Destroy() override;
    bool Notify() override;
    bool BeginDraw() override;
    bool RenewDraw() override;
    bool EndDraw() override;
    bool Update(LayerRecord* root) override;
    bool BeginWindowModeChange() override;
    bool EndWindowModeChange() override;

private:
    // When a present last validated what it painted.
    bool validated_ = false;
    DWORD validatedAt_ = 0;
};
