#include "transition/StencilClip.h"

namespace {

// The depth values go with the stencil: the frame never tests depth outside a mask, where
// every test fails whatever they hold, and clearing the packed depth-stencil buffer whole
// is much cheaper than keeping its depth part.
void ClearStencil(IDirect3DDevice9* device, int32_t value) {
    device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1.0f,
                  static_cast<DWORD>(value));
}

} // namespace

bool StencilClip::BeginMask(IDirect3DDevice9* device, int32_t clearValue) {
    device_ = device;
    if (!device)
        return false;
    ClearStencil(device, clearValue);
    device->GetRenderState(D3DRS_ZENABLE, &savedZEnable_);
    device->GetRenderState(D3DRS_ZFUNC, &savedZFunc_);
    // Everything drawn fails the depth test: only the stencil is written.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(maskReference_));
    device->SetRenderState(D3DRS_STENCILMASK, 0xFF);
    state_ = 0;
    return true;
}

bool StencilClip::EndMask() {
    if (!device_)
        return false;
    device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, savedZEnable_);
    device_->SetRenderState(D3DRS_ZFUNC, savedZFunc_);
    return true;
}

bool StencilClip::BeginClip() {
    if (!device_)
        return false;
    device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device_->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device_->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device_->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(clipReference_));
    device_->SetRenderState(D3DRS_STENCILMASK, 0xFF);
    state_ = 1;
    return true;
}

bool StencilClip::EndClip(int32_t clearValue) {
    if (!device_)
        return false;
    device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    ClearStencil(device_, clearValue);
    return true;
}
