/*
 * Routes Direct3D calls through real_. A subclass of ForwardingDirect3D can override CreateDevice
 * and use CreateDeviceBehind to put its own ForwardingDevice subclass in front of the new device;
 * from then on the caller's device calls meet that subclass's overrides first. Arguments and
 * results pass unchanged, and resources such as textures and surfaces come back as the real ones,
 * not wrapped. The wrapper's life follows its own count, and its destructor gives up the real
 * object.
 */
#pragma once

// Objects that stand in front of the real Direct3D 9 ones and pass every call on, so that a
// test can change the few answers it is about (a lost device, a failing creation, other
// capabilities) by overriding them. Each keeps its own count and holds one reference on the
// real object.
#include <d3d9.h>

// The reference counting is written once here for both the device and the IDirect3D9 object. The
// interface's other methods stay pure virtual, so only a subclass that implements them can be
// created.
template <typename Interface> class Forwarding : public Interface {
public:
    // Takes over the caller's reference without adding one, so the caller must not release real
    // afterwards. Null is tolerated only by the destructor; the forwarded calls use the pointer
    // unchecked.
    explicit Forwarding(Interface* real) : real_(real) {}
    // Virtual, so that the delete in Release runs the destructor of a test's subclass first and
    // lets the real object go after it.
    virtual ~Forwarding() {
        if (real_)
            real_->Release();
    }
    // A copy would release the same real reference a second time, so copying is ruled out.
    Forwarding(const Forwarding&) = delete;
    Forwarding& operator=(const Forwarding&) = delete;

    // Answers with the real object's interface: the reference gained counts on the real object and
    // not in count_, and calls through the pointer received do not meet a subclass's overrides.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        return real_->QueryInterface(riid, object);
    }
    // Counts the wrapper's holders only; the real object's count does not move with it. From a new
    // wrapper, AddRef gives 2, two calls of Release give 1 and 0, and the real object sees a
    // single Release at the end.
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&count_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because count_ no longer exists once the object is deleted. The
        // interlocked decrement lets exactly one thread see zero, so the delete runs once.
        const LONG left = InterlockedDecrement(&count_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }
    // Borrowed: no reference is added, so the pointer can be relied on only while the wrapper
    // lives, unless the caller adds a reference. Calls made through it skip the overrides.
    Interface* Real() const { return real_; }

protected:
    // Protected so that an override can make the real call itself and then change its answer, or
    // leave the call out.
    Interface* real_;

private:
    // Starts at 1 for the reference that the creator of the wrapper holds, as COM objects arrive
    // already counted.
    volatile LONG count_ = 1;
};

// Implements the rest of the device interface, so that a test's subclass writes only the methods
// it changes. The methods do not call one another: an override of DrawPrimitive, for example,
// leaves DrawIndexedPrimitive as it was.
class ForwardingDevice : public Forwarding<IDirect3DDevice9> {
public:
    using Forwarding::Forwarding;
    // An override that returns D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET here makes the caller
    // see a loss while the real device stays usable. Present and Reset need answers that agree
    // with it, since a caller can learn of a loss from those as well.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
        return real_->TestCooperativeLevel();
    }
    // Returns an amount of memory and not an HRESULT, so an error code from an override would be
    // read as a very large amount.
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override {
        return real_->GetAvailableTextureMem();
    }
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override {
        return real_->EvictManagedResources();
    }
    // Hands out the real IDirect3D9, not the ForwardingDirect3D the device may have come from.
    // Answers changed in that wrapper are not seen by a caller who gets there this way, unless
    // this method is overridden as well.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override {
        return real_->GetDirect3D(ppD3D9);
    }
    // Separate from ForwardingDirect3D::GetDeviceCaps. A test that changes capabilities has to
    // change both when the code it tests asks both.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override {
        return real_->GetDeviceCaps(pCaps);
    }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override {
        return real_->GetDisplayMode(iSwapChain, pMode);
    }
    HRESULT STDMETHODCALLTYPE
    GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override {
        return real_->GetCreationParameters(pParameters);
    }
    // The bitmap has to be a surface of the real device; one created through this wrapper is, as
    // creations are passed on.
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                  IDirect3DSurface9* pCursorBitmap) override {
        return real_->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
    }
    // Returning a void expression is allowed in C++, which lets the void methods keep the same
    // form as the others.
    void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override {
        return real_->SetCursorPosition(X, Y, Flags);
    }
    // The result is the cursor's earlier visibility and not a success code, so FALSE is an
    // ordinary answer.
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override {
        return real_->ShowCursor(bShow);
    }
    // The chain handed back is a real one. Its own Present does not come through the Present of
    // this class, so a fault or a count placed there misses it.
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(
        D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) override {
        return real_->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
    }
    // Index 0 gives the device's implicit chain, again as the real object: presenting through it
    // goes past the override of Present too.
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT iSwapChain,
                                           IDirect3DSwapChain9** pSwapChain) override {
        return real_->GetSwapChain(iSwapChain, pSwapChain);
    }
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override {
        return real_->GetNumberOfSwapChains();
    }
    // The real reset fails while the caller still holds default-pool resources, whichever wrapper
    // call created them. The structure goes on by pointer, so what the runtime fills in, such as a
    // back-buffer size given as 0, reaches the caller. An override that refuses without calling
    // the real Reset leaves the real device and its resources as they were.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override {
        return real_->Reset(pPresentationParameters);
    }
    // An override can return a loss from here without calling the real Present; that frame then
    // does not reach the window.
    HRESULT STDMETHODCALLTYPE Present(const RECT* src_rect, const RECT* dst_rect,
                                      HWND dst_window_override,
                                      const RGNDATA* dirty_region) override {
        return real_->Present(src_rect, dst_rect, dst_window_override, dirty_region);
    }
    // The surface comes with a reference that the caller has to release before Reset. The wrapper
    // keeps no record of it.
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer,
                                            D3DBACKBUFFER_TYPE Type,
                                            IDirect3DSurface9** ppBackBuffer) override {
        return real_->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer);
    }
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain,
                                              D3DRASTER_STATUS* pRasterStatus) override {
        return real_->GetRasterStatus(iSwapChain, pRasterStatus);
    }
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override {
        return real_->SetDialogBoxMode(bEnableDialogs);
    }
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags,
                                        const D3DGAMMARAMP* ramp) override {
        return real_->SetGammaRamp(swapchain_idx, flags, ramp);
    }
    void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override {
        return real_->GetGammaRamp(iSwapChain, pRamp);
    }
    // An override can fail chosen creations, for instance those in D3DPOOL_DEFAULT, and pass the
    // other pools on. The texture is real, so its GetDevice names the real device and not this
    // wrapper.
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DTexture9** ppTexture,
                                            HANDLE* pSharedHandle) override {
        return real_->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture,
                                    pSharedHandle);
    }
    // Volume and cube textures have their own entry points, so an override that fails
    // CreateTexture does not touch them.
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels,
                                                  DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  IDirect3DVolumeTexture9** ppVolumeTexture,
                                                  HANDLE* pSharedHandle) override {
        return real_->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool,
                                          ppVolumeTexture, pSharedHandle);
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DCubeTexture9** ppCubeTexture,
                                                HANDLE* pSharedHandle) override {
        return real_->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture,
                                        pSharedHandle);
    }
    // Length is in bytes. A buffer in the default pool has to be gone before Reset, just like a
    // texture there.
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                 IDirect3DVertexBuffer9** ppVertexBuffer,
                                                 HANDLE* pSharedHandle) override {
        return real_->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle);
    }
    // Length is in bytes here too, and Format gives the index width: six indices of D3DFMT_INDEX16
    // need 12 bytes, six of D3DFMT_INDEX32 need 24.
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer,
                                                HANDLE* pSharedHandle) override {
        return real_->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle);
    }
    // There is no pool argument, but the surface lives in the default pool, so it has to be
    // released before Reset.
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                                 D3DMULTISAMPLE_TYPE MultiSample,
                                                 DWORD MultisampleQuality, WINBOOL Lockable,
                                                 IDirect3DSurface9** ppSurface,
                                                 HANDLE* pSharedHandle) override {
        return real_->CreateRenderTarget(Width, Height, Format, MultiSample, MultisampleQuality,
                                         Lockable, ppSurface, pSharedHandle);
    }
    // Also in the default pool without saying so; a depth surface kept over a reset makes the real
    // Reset fail.
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                        D3DMULTISAMPLE_TYPE MultiSample,
                                                        DWORD MultisampleQuality, WINBOOL Discard,
                                                        IDirect3DSurface9** ppSurface,
                                                        HANDLE* pSharedHandle) override {
        return real_->CreateDepthStencilSurface(Width, Height, Format, MultiSample,
                                                MultisampleQuality, Discard, ppSurface,
                                                pSharedHandle);
    }
    // Both surfaces reach the runtime as they are, so they must be real ones. A test that wraps
    // surfaces has to unwrap them here and in the other calls that take a surface.
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* src_surface, const RECT* src_rect,
                                            IDirect3DSurface9* dst_surface,
                                            const POINT* dst_point) override {
        return real_->UpdateSurface(src_surface, src_rect, dst_surface, dst_point);
    }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                            IDirect3DBaseTexture9* pDestinationTexture) override {
        return real_->UpdateTexture(pSourceTexture, pDestinationTexture);
    }
    // Reads a render target back into a system-memory surface of the same size and format. An
    // override that fails here leaves the destination as it was.
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                                  IDirect3DSurface9* pDestSurface) override {
        return real_->GetRenderTargetData(pRenderTarget, pDestSurface);
    }
    // Reads the screen and not the back buffer. For a windowed device the destination has to be as
    // large as the display: a 1280x720 window on a 1920x1080 display needs a 1920x1080 surface.
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT iSwapChain,
                                                 IDirect3DSurface9* pDestSurface) override {
        return real_->GetFrontBufferData(iSwapChain, pDestSurface);
    }
    // Null rectangles mean the whole surface and are passed on as null, so an override that reads
    // them has to check first.
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* src_surface, const RECT* src_rect,
                                          IDirect3DSurface9* dst_surface, const RECT* dst_rect,
                                          D3DTEXTUREFILTERTYPE filter) override {
        return real_->StretchRect(src_surface, src_rect, dst_surface, dst_rect, filter);
    }
    // Changes pixels without a draw call, as StretchRect and Clear do; a subclass that counts only
    // the draw methods does not see it.
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* surface, const RECT* rect,
                                        D3DCOLOR color) override {
        return real_->ColorFill(surface, rect, color);
    }
    // Unlike CreateRenderTarget this takes a pool: a surface in D3DPOOL_SYSTEMMEM lasts over a
    // reset, one in D3DPOOL_DEFAULT does not.
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                          D3DPOOL Pool,
                                                          IDirect3DSurface9** ppSurface,
                                                          HANDLE* pSharedHandle) override {
        return real_->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface,
                                                  pSharedHandle);
    }
    // Null switches off a target of index 1 or higher, but the real device refuses it for index 0.
    // Setting target 0 also puts the viewport back to the whole target, so a smaller viewport has
    // to be set after this call.
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex,
                                              IDirect3DSurface9* pRenderTarget) override {
        return real_->SetRenderTarget(RenderTargetIndex, pRenderTarget);
    }
    // Adds a reference that the caller has to release. With nothing bound at the index the answer
    // is D3DERR_NOTFOUND and not a success with null.
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex,
                                              IDirect3DSurface9** ppRenderTarget) override {
        return real_->GetRenderTarget(RenderTargetIndex, ppRenderTarget);
    }
    // Null is a valid argument and detaches the depth surface.
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override {
        return real_->SetDepthStencilSurface(pNewZStencil);
    }
    HRESULT STDMETHODCALLTYPE
    GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override {
        return real_->GetDepthStencilSurface(ppZStencilSurface);
    }
    // The real device wants its scenes paired. An override that swallows EndScene leaves the scene
    // open, and the next real BeginScene fails; one that refuses BeginScene has to expect an
    // EndScene without a partner.
    HRESULT STDMETHODCALLTYPE BeginScene() override { return real_->BeginScene(); }
    HRESULT STDMETHODCALLTYPE EndScene() override { return real_->EndScene(); }
    // With a count of 0 and null rectangles the clear covers the viewport, not the whole target,
    // so a viewport set earlier limits it.
    HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT* rects, DWORD flags,
                                    D3DCOLOR color, float z, DWORD stencil) override {
        return real_->Clear(rect_count, rects, flags, color, z, stencil);
    }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state,
                                           const D3DMATRIX* matrix) override {
        return real_->SetTransform(state, matrix);
    }
    // The wrapper keeps no copy of any state, so the getters depend on the real device. One
    // created with D3DCREATE_PUREDEVICE refuses many of them, and that refusal reaches the caller.
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State,
                                           D3DMATRIX* pMatrix) override {
        return real_->GetTransform(State, pMatrix);
    }
    // Changes the matrix inside the real device without a call of SetTransform, so a subclass that
    // records transforms has to override both.
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state,
                                                const D3DMATRIX* matrix) override {
        return real_->MultiplyTransform(state, matrix);
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override {
        return real_->SetViewport(viewport);
    }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override {
        return real_->GetViewport(pViewport);
    }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override {
        return real_->SetMaterial(material);
    }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override {
        return real_->GetMaterial(pMaterial);
    }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override {
        return real_->SetLight(index, light);
    }
    HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9* a1) override {
        return real_->GetLight(Index, a1);
    }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override {
        return real_->LightEnable(Index, Enable);
    }
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override {
        return real_->GetLightEnable(Index, pEnable);
    }
    // Reads four floats, the coefficients of the plane; no length is passed.
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override {
        return real_->SetClipPlane(index, plane);
    }
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override {
        return real_->GetClipPlane(Index, pPlane);
    }
    // The value lives in the real device alone, and a successful Reset puts it back to its
    // default, so the caller has to set its states again afterwards.
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
        return real_->SetRenderState(State, Value);
    }
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
        return real_->GetRenderState(State, pValue);
    }
    // The block belongs to the real device: applying it changes states without a call of the
    // setters here, so overrides do not see those changes. It also has to be released before
    // Reset.
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type,
                                               IDirect3DStateBlock9** ppSB) override {
        return real_->CreateStateBlock(Type, ppSB);
    }
    // Until EndStateBlock, the real device records the state setters instead of carrying them out.
    // A setter that an override drops in between is missing from the block.
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return real_->BeginStateBlock(); }
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override {
        return real_->EndStateBlock(ppSB);
    }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9* clip_status) override {
        return real_->SetClipStatus(clip_status);
    }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override {
        return real_->GetClipStatus(pClipStatus);
    }
    // A texture handed back carries a new reference. If the caller forgets to release it, a
    // default-pool texture stays alive and a later Reset fails. An empty stage gives null with a
    // success code.
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override {
        return real_->GetTexture(Stage, ppTexture);
    }
    // Null unbinds the stage. A texture that is still bound is referenced by the device, so it has
    // to be unbound before it can go.
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override {
        return real_->SetTexture(Stage, pTexture);
    }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD* pValue) override {
        return real_->GetTextureStageState(Stage, Type, pValue);
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD Value) override {
        return real_->SetTextureStageState(Stage, Type, Value);
    }
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type,
                                              DWORD* pValue) override {
        return real_->GetSamplerState(Sampler, Type, pValue);
    }
    // Filtering and addressing are set here and not through SetTextureStageState, so a test that
    // watches for them overrides this method.
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type,
                                              DWORD Value) override {
        return real_->SetSamplerState(Sampler, Type, Value);
    }
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override {
        return real_->ValidateDevice(pNumPasses);
    }
    // Reads 256 entries, a full palette, whatever the caller means to change.
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx,
                                                const PALETTEENTRY* entries) override {
        return real_->SetPaletteEntries(palette_idx, entries);
    }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber,
                                                PALETTEENTRY* pEntries) override {
        return real_->GetPaletteEntries(PaletteNumber, pEntries);
    }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override {
        return real_->SetCurrentTexturePalette(PaletteNumber);
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) override {
        return real_->GetCurrentTexturePalette(PaletteNumber);
    }
    // Takes effect only while D3DRS_SCISSORTESTENABLE is on. Setting render target 0 puts the
    // rectangle back to the whole target, as with the viewport.
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override {
        return real_->SetScissorRect(rect);
    }
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override {
        return real_->GetScissorRect(pRect);
    }
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override {
        return real_->SetSoftwareVertexProcessing(bSoftware);
    }
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override {
        return real_->GetSoftwareVertexProcessing();
    }
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float nSegments) override {
        return real_->SetNPatchMode(nSegments);
    }
    // Returns the segment count itself, so there is no error code to look for.
    float STDMETHODCALLTYPE GetNPatchMode() override { return real_->GetNPatchMode(); }
    // A subclass that watches all drawing needs this method, DrawIndexedPrimitive, the two UP
    // forms and the two patch calls. The count is of primitives and not vertices: a quad drawn as
    // a triangle strip has 4 vertices and a count of 2.
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                            UINT PrimitiveCount) override {
        return real_->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
    }
    // The vertex range is stated before BaseVertexIndex is added. With a base of 100 and indices 0
    // to 3, MinVertexIndex is 0 and NumVertices is 4, while the vertices read are 100 to 103.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE a0, INT BaseVertexIndex,
                                                   UINT MinVertexIndex, UINT NumVertices,
                                                   UINT startIndex, UINT primCount) override {
        return real_->DrawIndexedPrimitive(a0, BaseVertexIndex, MinVertexIndex, NumVertices,
                                           startIndex, primCount);
    }
    // Vertices come from the caller's memory, which is free for reuse after the call. Four
    // vertices with a stride of 24 read 96 bytes. The real device unsets stream 0 afterwards, so
    // SetStreamSource is needed again before a DrawPrimitive.
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count,
                                              const void* data, UINT stride) override {
        return real_->DrawPrimitiveUP(primitive_type, primitive_count, data, stride);
    }
    // Besides stream 0 this leaves the index buffer unset, so SetIndices too has to come before
    // the next DrawIndexedPrimitive.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type,
                                                     UINT min_vertex_idx, UINT vertex_count,
                                                     UINT primitive_count, const void* index_data,
                                                     D3DFORMAT index_format, const void* data,
                                                     UINT stride) override {
        return real_->DrawIndexedPrimitiveUP(primitive_type, min_vertex_idx, vertex_count,
                                             primitive_count, index_data, index_format, data,
                                             stride);
    }
    // Writes transformed vertices into a buffer and draws nothing, so it does not belong in a
    // count of draws.
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                              IDirect3DVertexBuffer9* pDestBuffer,
                                              IDirect3DVertexDeclaration9* pVertexDecl,
                                              DWORD Flags) override {
        return real_->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer,
                                      pVertexDecl, Flags);
    }
    // The array has to end with D3DDECL_END, since no element count is passed.
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(
        const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) override {
        return real_->CreateVertexDeclaration(elements, declaration);
    }
    // This and SetFVF replace each other's setting on the real device and the later call counts,
    // so an override that drops one leaves the earlier format in force.
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override {
        return real_->SetVertexDeclaration(pDecl);
    }
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override {
        return real_->GetVertexDeclaration(ppDecl);
    }
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override { return real_->SetFVF(FVF); }
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override { return real_->GetFVF(pFVF); }
    // No length is passed; the byte code marks its own end. An override can fail this to see how
    // the caller does without the shader.
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* byte_code,
                                                 IDirect3DVertexShader9** shader) override {
        return real_->CreateVertexShader(byte_code, shader);
    }
    // Null takes the shader off and returns to the fixed-function pipeline.
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override {
        return real_->SetVertexShader(pShader);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override {
        return real_->GetVertexShader(ppShader);
    }
    // Counts registers of four floats and not single floats: a count of 2 reads 8 floats from
    // data.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg_idx, const float* data,
                                                       UINT count) override {
        return real_->SetVertexShaderConstantF(reg_idx, data, count);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData,
                                                       UINT Vector4fCount) override {
        return real_->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    // Integer registers also hold four values each, so a count of 1 reads 4 ints.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg_idx, const int* data,
                                                       UINT count) override {
        return real_->SetVertexShaderConstantI(reg_idx, data, count);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT StartRegister, int* pConstantData,
                                                       UINT Vector4iCount) override {
        return real_->GetVertexShaderConstantI(StartRegister, pConstantData, Vector4iCount);
    }
    // Here a register is a single WINBOOL, unlike the float and integer forms: a count of 3 reads
    // 3 values.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg_idx, const WINBOOL* data,
                                                       UINT count) override {
        return real_->SetVertexShaderConstantB(reg_idx, data, count);
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData,
                                                       UINT BoolCount) override {
        return real_->GetVertexShaderConstantB(StartRegister, pConstantData, BoolCount);
    }
    // Offset and stride are in bytes, so vertex n starts at OffsetInBytes + n * Stride: with 48
    // and 24, vertex 2 starts at 96.
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer9* pStreamData,
                                              UINT OffsetInBytes, UINT Stride) override {
        return real_->SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride);
    }
    // The buffer handed back carries a reference for the caller to release, as with GetTexture.
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber,
                                              IDirect3DVertexBuffer9** ppStreamData,
                                              UINT* OffsetInBytes, UINT* pStride) override {
        return real_->GetStreamSource(StreamNumber, ppStreamData, OffsetInBytes, pStride);
    }
    // The setting stays until it is changed, so after instanced drawing the caller has to put the
    // divider back to 1.
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override {
        return real_->SetStreamSourceFreq(StreamNumber, Divider);
    }
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override {
        return real_->GetStreamSourceFreq(StreamNumber, Divider);
    }
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override {
        return real_->SetIndices(pIndexData);
    }
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override {
        return real_->GetIndices(ppIndexData);
    }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* byte_code,
                                                IDirect3DPixelShader9** shader) override {
        return real_->CreatePixelShader(byte_code, shader);
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override {
        return real_->SetPixelShader(pShader);
    }
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override {
        return real_->GetPixelShader(ppShader);
    }
    // Pixel shader constants are a register set apart from the vertex shader's: writing register 0
    // here leaves register 0 of SetVertexShaderConstantF alone. The count is again in groups of
    // four floats.
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg_idx, const float* data,
                                                      UINT count) override {
        return real_->SetPixelShaderConstantF(reg_idx, data, count);
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData,
                                                      UINT Vector4fCount) override {
        return real_->GetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg_idx, const int* data,
                                                      UINT count) override {
        return real_->SetPixelShaderConstantI(reg_idx, data, count);
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT StartRegister, int* pConstantData,
                                                      UINT Vector4iCount) override {
        return real_->GetPixelShaderConstantI(StartRegister, pConstantData, Vector4iCount);
    }
    // One WINBOOL for each register, as in the vertex shader form.
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg_idx, const WINBOOL* data,
                                                      UINT count) override {
        return real_->SetPixelShaderConstantB(reg_idx, data, count);
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData,
                                                      UINT BoolCount) override {
        return real_->GetPixelShaderConstantB(StartRegister, pConstantData, BoolCount);
    }
    // Draws without any of the primitive calls, so it needs its own override where draws are
    // counted or refused.
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segment_count,
                                            const D3DRECTPATCH_INFO* patch_info) override {
        return real_->DrawRectPatch(handle, segment_count, patch_info);
    }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segment_count,
                                           const D3DTRIPATCH_INFO* patch_info) override {
        return real_->DrawTriPatch(handle, segment_count, patch_info);
    }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override {
        return real_->DeletePatch(Handle);
    }
    // A null ppQuery is a valid way to ask whether the type is supported, so an override must
    // check the pointer before it writes through it.
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override {
        return real_->CreateQuery(Type, ppQuery);
    }
};

// Does for IDirect3D9 what ForwardingDevice does for the device. Without an override of
// CreateDevice it hands out bare real devices, and no device call can be changed.
class ForwardingDirect3D : public Forwarding<IDirect3D9> {
public:
    using Forwarding::Forwarding;
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override {
        return real_->RegisterSoftwareDevice(pInitializeFunction);
    }
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return real_->GetAdapterCount(); }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                   D3DADAPTER_IDENTIFIER9* pIdentifier) override {
        return real_->GetAdapterIdentifier(Adapter, Flags, pIdentifier);
    }
    // Belongs with EnumAdapterModes, whose Mode runs from 0 to this count less one for the same
    // format. A test that reports 3 modes has to answer for 0, 1 and 2.
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override {
        return real_->GetAdapterModeCount(Adapter, Format);
    }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode,
                                               D3DDISPLAYMODE* pMode) override {
        return real_->EnumAdapterModes(Adapter, Format, Mode, pMode);
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
        return real_->GetAdapterDisplayMode(Adapter, pMode);
    }
    // Refusing a format here changes only what the caller is told; the real CreateDevice makes its
    // own checks and would still accept it.
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT iAdapter, D3DDEVTYPE DevType,
                                              D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                                              WINBOOL bWindowed) override {
        return real_->CheckDeviceType(iAdapter, DevType, DisplayFormat, BackBufferFormat,
                                      bWindowed);
    }
    // Usage and RType decide what is being asked, so an override can refuse one combination, such
    // as D3DUSAGE_RENDERTARGET with D3DRTYPE_TEXTURE, and pass the others on.
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType,
                                                D3DFORMAT AdapterFormat, DWORD Usage,
                                                D3DRESOURCETYPE RType,
                                                D3DFORMAT CheckFormat) override {
        return real_->CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, Usage, RType,
                                        CheckFormat);
    }
    // pQualityLevels may be null when the caller does not want the levels, so an override has to
    // check it before writing.
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType,
                                                         D3DFORMAT SurfaceFormat, WINBOOL Windowed,
                                                         D3DMULTISAMPLE_TYPE MultiSampleType,
                                                         DWORD* pQualityLevels) override {
        return real_->CheckDeviceMultiSampleType(Adapter, DeviceType, SurfaceFormat, Windowed,
                                                 MultiSampleType, pQualityLevels);
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType,
                                                     D3DFORMAT AdapterFormat,
                                                     D3DFORMAT RenderTargetFormat,
                                                     D3DFORMAT DepthStencilFormat) override {
        return real_->CheckDepthStencilMatch(Adapter, DeviceType, AdapterFormat, RenderTargetFormat,
                                             DepthStencilFormat);
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType,
                                                          D3DFORMAT SourceFormat,
                                                          D3DFORMAT TargetFormat) override {
        return real_->CheckDeviceFormatConversion(Adapter, DeviceType, SourceFormat, TargetFormat);
    }
    // Can be asked before any device exists; the device's own GetDeviceCaps does not take over an
    // answer changed here.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType,
                                            D3DCAPS9* pCaps) override {
        return real_->GetDeviceCaps(Adapter, DeviceType, pCaps);
    }
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override {
        return real_->GetAdapterMonitor(Adapter);
    }
    // A subclass that wants to watch the device calls CreateDeviceBehind from its override of this
    // method.
    HRESULT STDMETHODCALLTYPE
    CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                 struct IDirect3DDevice9** ppReturnedDeviceInterface) override {
        return real_->CreateDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                                   pPresentationParameters, ppReturnedDeviceInterface);
    }

protected:
    // The real device, made with the caller's arguments, handed back behind a Device.
    template <typename Device>
    HRESULT CreateDeviceBehind(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
        // Received in a local, so the caller's pointer does not get the unwrapped device; after a
        // failure that pointer is left untouched.
        IDirect3DDevice9* real = nullptr;
        const HRESULT result = real_->CreateDevice(adapter, type, focus, flags, parameters, &real);
        // The wrapper takes over the reference CreateDevice gave, so no AddRef or Release is
        // needed: the wrapper holds the real device, and the caller holds the wrapper with a count
        // of 1. Device needs a constructor that takes just the real pointer, which a subclass can
        // inherit from ForwardingDevice.
        if (SUCCEEDED(result))
            *device = new Device(real);
        // The real code goes back as it is, so the caller can tell one failure from another.
        return result;
    }
};
