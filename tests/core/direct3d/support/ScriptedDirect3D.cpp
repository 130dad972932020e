/*
 * Puts scripted Direct3D objects in front of the real ones, so that a test can force failures,
 * capabilities and display modes and count what was asked. A test fills the one shared script, and
 * CreateScriptedDirect3D wraps the real object unless the script denies it. CreateDevice on that
 * wrapper then puts a scripted device before the real one. Both wrappers read the script at each
 * call, so a change made between calls takes effect on objects that already exist.
 */
#include "ScriptedDirect3D.h"

#include "direct3d/Direct3DCreate.h"

namespace {

class ScriptedDevice final : public ForwardingDevice {
public:
    using ForwardingDevice::ForwardingDevice;

    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
        // Tests whether a value is set, not what it is: a scripted D3D_OK, which is zero, still
        // hides the real device's state.
        if (Script().cooperativeLevel)
            return *Script().cooperativeLevel;
        return real_->TestCooperativeLevel();
    }
    HRESULT STDMETHODCALLTYPE Present(const RECT* from, const RECT* to, HWND window,
                                      const RGNDATA* dirty) override {
        if (Script().present)
            return *Script().present;
        return real_->Present(from, to, window, dirty);
    }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override {
        DeviceScript& script = Script();
        ++script.resetCalls;
        // The hook runs before the queue is looked at, so a result it adds to an empty queue
        // answers this same Reset.
        if (script.onReset)
            script.onReset();
        // A scripted result, even D3D_OK, leaves the real device untouched. With D3DERR_DEVICELOST
        // and D3D_OK queued, two calls return those in turn and the third reaches the real device.
        if (!script.resets.empty()) {
            const HRESULT result = script.resets.front();
            script.resets.erase(script.resets.begin());
            return result;
        }
        return real_->Reset(parameters);
    }
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                                    float z, DWORD stencil) override {
        // Counted before forwarding, so a call that the real device refuses counts too.
        ++Script().drawCalls;
        return real_->Clear(count, rects, flags, color, z, stencil);
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override {
        ++Script().drawCalls;
        return real_->BeginScene();
    }
    HRESULT STDMETHODCALLTYPE EndScene() override {
        ++Script().drawCalls;
        return real_->EndScene();
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* target) override {
        ++Script().drawCalls;
        return real_->SetRenderTarget(index, target);
    }
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        ++Script().drawCalls;
        return real_->SetRenderState(state, value);
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                              UINT stride) override {
        ++Script().drawCalls;
        return real_->DrawPrimitiveUP(type, count, data, stride);
    }
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* surface, const RECT* rect,
                                        D3DCOLOR colour) override {
        ++Script().drawCalls;
        return real_->ColorFill(surface, rect, colour);
    }
};

class ScriptedDirect3D final : public ForwardingDirect3D {
public:
    using ForwardingDirect3D::ForwardingDirect3D;

    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type,
                                            D3DCAPS9* caps) override {
        const DeviceScript& script = Script();
        if (script.failCaps)
            return D3DERR_INVALIDCALL;
        const HRESULT result = real_->GetDeviceCaps(adapter, type, caps);
        // The real call fills the whole structure, so the scripted values must be written after
        // it.
        if (SUCCEEDED(result)) {
            if (script.textureCaps)
                caps->TextureCaps = *script.textureCaps;
            if (script.maxTextureSize)
                caps->MaxTextureWidth = caps->MaxTextureHeight = *script.maxTextureSize;
        }
        return result;
    }
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        if (Script().modeCount)
            return *Script().modeCount;
        return real_->GetAdapterModeCount(adapter, format);
    }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index,
                                               D3DDISPLAYMODE* mode) override {
        if (!Script().modeCount)
            return real_->EnumAdapterModes(adapter, format, index, mode);
        *mode = {640 + index, 480, 60, format};
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                           D3DPRESENT_PARAMETERS* parameters,
                                           IDirect3DDevice9** device) override {
        DeviceScript& script = Script();
        // Recorded before the failure check, so refused attempts are listed as well, in order.
        script.createTries.emplace_back(type, flags);
        if (script.failCreateDevice)
            return D3DERR_NOTAVAILABLE;
        return CreateDeviceBehind<ScriptedDevice>(adapter, type, focus, flags, parameters, device);
    }
};

} // namespace

DeviceScript& Script() {
    static DeviceScript script;
    return script;
}

void ResetScript() {
    // Assigns in place, which clears the counters and keeps references from Script() valid.
    Script() = DeviceScript();
    SetDirect3DCreate(nullptr);
}

IDirect3D9* WINAPI CreateScriptedDirect3D(UINT sdkVersion) {
    if (Script().noDirect3D)
        return nullptr;
    IDirect3D9* real = Direct3DCreate9(sdkVersion);
    // A failed real creation stays null instead of being wrapped.
    return real ? new ScriptedDirect3D(real) : nullptr;
}
