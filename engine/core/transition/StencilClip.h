#pragma once

#include <cstdint>
#include <d3d9.h>

// Cuts drawing to a shape with the device's stencil buffer: between BeginMask and EndMask
// whatever is drawn writes the mask reference into the stencil and no colour; between
// BeginClip and EndClip drawing reaches only pixels whose stencil differs from the clip
// reference. Without a device every operation returns false and touches nothing.
class StencilClip {
public:
    StencilClip(int32_t maskReference, int32_t clipReference)
        : maskReference_(maskReference), clipReference_(clipReference) {}
    virtual ~StencilClip() = default;

    // Keeps the device (not owned) and clears the stencil to clearValue (and depth to 1).
    virtual bool BeginMask(IDirect3DDevice9* device, int32_t clearValue);
    // Puts the depth test back as BeginMask found it.
    virtual bool EndMask();
    virtual bool BeginClip();
    // Clears the stencil to clearValue (and depth to 1) again.
    virtual bool EndClip(int32_t clearValue);

    int32_t State() const { return state_; }

private:
    int32_t state_ = 0;
    int32_t maskReference_;
    int32_t clipReference_;
    IDirect3DDevice9* device_ = nullptr;
    DWORD savedZEnable_ = 0;
    DWORD savedZFunc_ = 0;
};
