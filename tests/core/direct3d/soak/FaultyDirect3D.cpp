/*
 * Puts a wrapper in front of Direct3D 9 that makes up device losses and failed resets, and passes
 * everything else on to the real objects. Each device wrapper runs its own small state machine: a
 * present or cooperative-level test may start a loss, time makes it resettable, and a successful
 * Reset ends it. The random choices, rates and counts sit in one process-wide record, and its lock
 * also guards the state of every wrapper. The free functions seed, switch and read that record.
 */
#include "FaultyDirect3D.h"

#include "ForwardingDirect3D.h"

#include <mutex>
#include <random>

namespace {

// Lost refuses even a reset; NotReset waits for one. The usual round is Fine, Lost, NotReset,
// Fine, but a failed reset takes a Fine device straight to NotReset.
enum class DeviceState { Fine, Lost, NotReset };

// The generator, the rates and the counts, shared by every device of the process and used
// from the frame thread and the window's thread alike.
struct Faults {
    // Not recursive: BeginLoss, Advance and Note expect it held by their caller, while Watch takes
    // it itself.
    std::mutex lock;
    std::mt19937 random{1};
    bool on = false;
    FaultRates rates;
    FaultCounts counts;
    // The newest device's view, for the soak.
    const void* newest = nullptr;
    bool newestInLoss = false;

    // A rate of zero returns before drawing a number, so it leaves the random sequence where it
    // was.
    bool Chance(double p) {
        return p > 0 && std::uniform_real_distribution<double>(0, 1)(random) < p;
    }
};

Faults& TheFaults() {
    static Faults faults;
    return faults;
}

class FaultyDevice final : public ForwardingDevice {
public:
    explicit FaultyDevice(IDirect3DDevice9* real) : ForwardingDevice(real) {
        Faults& f = TheFaults();
        std::lock_guard<std::mutex> guard(f.lock);
        ++f.counts.devices;
        f.newest = this;
        f.newestInLoss = false;
    }
    ~FaultyDevice() override {
        Faults& f = TheFaults();
        std::lock_guard<std::mutex> guard(f.lock);
        // A device that outlives its successor must not clear the successor's entry.
        if (f.newest == this)
            f.newest = nullptr;
    }

    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override {
        {
            // The inner block frees the lock before the real call, which could otherwise deadlock
            // if it came back into a wrapper on this thread.
            Faults& f = TheFaults();
            std::lock_guard<std::mutex> guard(f.lock);
            if (state_ == DeviceState::Fine && f.on && f.Chance(f.rates.testLoss))
                BeginLoss(f);
            // Runs right after BeginLoss too: a loss with a span of 0 ms is already resettable and
            // this same call answers D3DERR_DEVICENOTRESET.
            Advance(f);
            if (state_ == DeviceState::Lost)
                return D3DERR_DEVICELOST;
            if (state_ == DeviceState::NotReset)
                return D3DERR_DEVICENOTRESET;
        }
        return real_->TestCooperativeLevel();
    }

    HRESULT STDMETHODCALLTYPE Present(const RECT* from, const RECT* to, HWND window,
                                      const RGNDATA* dirty) override {
        {
            Faults& f = TheFaults();
            std::lock_guard<std::mutex> guard(f.lock);
            if (state_ == DeviceState::Fine && f.on && f.Chance(f.rates.presentLoss))
                BeginLoss(f);
            Advance(f);
            // Present gives the same answer for both waiting states; only TestCooperativeLevel
            // tells the caller that a reset may now be tried.
            if (state_ != DeviceState::Fine)
                return D3DERR_DEVICELOST;
        }
        const HRESULT result = real_->Present(from, to, window, dirty);
        if (result == D3D_OK) {
            Faults& f = TheFaults();
            std::lock_guard<std::mutex> guard(f.lock);
            ++f.counts.presents;
        }
        return result;
    }

    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override {
        {
            Faults& f = TheFaults();
            std::lock_guard<std::mutex> guard(f.lock);
            // Lets a reset through once the time is up, even if no test or present came in
            // between.
            Advance(f);
            if (state_ == DeviceState::Lost)
                return D3DERR_DEVICELOST;
            // Not limited to a lost device: a reset of a Fine one, as for a window-mode change,
            // can fail here as well and leaves it waiting.
            if (f.on && f.Chance(f.rates.resetFailure)) {
                // As a real device does after a failed reset: nothing but another reset.
                ++f.counts.failedResets;
                state_ = DeviceState::NotReset;
                resetFailed_ = true;
                Note(f);
                return D3DERR_INVALIDCALL;
            }
        }
        const HRESULT result = real_->Reset(parameters);
        Faults& f = TheFaults();
        std::lock_guard<std::mutex> guard(f.lock);
        if (SUCCEEDED(result)) {
            ++f.counts.resets;
            state_ = DeviceState::Fine;
            resetFailed_ = false;
        } else {
            ++f.counts.realFailedResets;
            // A refusal by the real device is treated like an injected one. Advance never leaves
            // NotReset, so only a later successful Reset ends the wait, with faults on or off.
            state_ = DeviceState::NotReset;
            resetFailed_ = true;
        }
        Note(f);
        return result;
    }

    HRESULT STDMETHODCALLTYPE BeginScene() override {
        // The call is only counted and still reaches the real device, here and in the draws below.
        Watch("BeginScene");
        return real_->BeginScene();
    }
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour,
                                    float z, DWORD stencil) override {
        Watch("Clear");
        return real_->Clear(count, rects, flags, colour, z, stencil);
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start,
                                            UINT count) override {
        Watch("DrawPrimitive");
        return real_->DrawPrimitive(type, start, count);
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT lowest,
                                                   UINT vertices, UINT start, UINT count) override {
        Watch("DrawIndexedPrimitive");
        return real_->DrawIndexedPrimitive(type, base, lowest, vertices, start, count);
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                              UINT stride) override {
        Watch("DrawPrimitiveUP");
        return real_->DrawPrimitiveUP(type, count, data, stride);
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT lowest,
                                                     UINT vertices, UINT count, const void* indices,
                                                     D3DFORMAT format, const void* data,
                                                     UINT stride) override {
        Watch("DrawIndexedPrimitiveUP");
        return real_->DrawIndexedPrimitiveUP(type, lowest, vertices, count, indices, format, data,
                                             stride);
    }

private:
    void BeginLoss(Faults& f) {
        ++f.counts.losses;
        state_ = DeviceState::Lost;
        // Both ends are included: with longestLoss 400, a loss begun at tick 1000 becomes
        // resettable somewhere from 1000 to 1400.
        const DWORD span = std::uniform_int_distribution<DWORD>(0, f.rates.longestLoss)(f.random);
        resettableAt_ = GetTickCount() + span;
        Note(f);
    }
    // A loss becomes resettable when its time is up, or at once when faults are off.
    void Advance(Faults& f) {
        // The signed difference survives the wrap of the tick counter: with resettableAt_ at 0x10
        // and the tick at 0xFFFFFFF8 it is -24, so the device still waits. Spans must stay below
        // 2^31 ms for this.
        if (state_ == DeviceState::Lost &&
            (!f.on || static_cast<LONG>(GetTickCount() - resettableAt_) >= 0)) {
            state_ = DeviceState::NotReset;
            Note(f);
        }
    }
    // Call after each change of state_. An older device changes nothing here, so the soak sees the
    // newest one alone.
    void Note(Faults& f) {
        if (f.newest == this)
            f.newestInLoss = state_ != DeviceState::Fine;
    }
    // Pass a string literal: the counts keep the bare pointer, and copies of them may outlive the
    // device.
    void Watch(const char* call) {
        Faults& f = TheFaults();
        std::lock_guard<std::mutex> guard(f.lock);
        if (resetFailed_) {
            ++f.counts.drawsWhileWaiting;
            f.counts.firstDrawWhileWaiting = call;
        }
    }

    DeviceState state_ = DeviceState::Fine;
    // True only in NotReset, and narrower than it: a loss whose time is up but whose reset has not
    // yet failed leaves this false, and draws are not counted.
    bool resetFailed_ = false;
    // Tick count from GetTickCount; has a meaning only while state_ is Lost.
    DWORD resettableAt_ = 0;
};

class FaultyDirect3D final : public ForwardingDirect3D {
public:
    using ForwardingDirect3D::ForwardingDirect3D;

    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                           D3DPRESENT_PARAMETERS* parameters,
                                           IDirect3DDevice9** device) override {
        return CreateDeviceBehind<FaultyDevice>(adapter, type, focus, flags, parameters, device);
    }
};

} // namespace

// Repeats the sequence of numbers, not necessarily the run: which call draws which number depends
// on thread order and timing. The counts are kept.
void SeedFaults(uint32_t seed) {
    Faults& f = TheFaults();
    std::lock_guard<std::mutex> guard(f.lock);
    f.random.seed(seed);
}

// Changes no device's state. After switching off, a lost device turns resettable at its next test,
// present or reset, and still needs a successful Reset.
void SetFaults(bool on, const FaultRates& rates) {
    Faults& f = TheFaults();
    std::lock_guard<std::mutex> guard(f.lock);
    f.on = on;
    f.rates = rates;
}

// A copy of totals that run for the whole process; to measure a stretch, compare two copies, as
// WaitForPresents does with presents.
FaultCounts CountFaults() {
    Faults& f = TheFaults();
    std::lock_guard<std::mutex> guard(f.lock);
    return f.counts;
}

// Stays true from the start of a loss until a Reset succeeds; false when there is no device.
bool FaultLossInProgress() {
    Faults& f = TheFaults();
    std::lock_guard<std::mutex> guard(f.lock);
    return f.newest && f.newestInLoss;
}

IDirect3D9* WINAPI CreateFaultyDirect3D(UINT sdkVersion) {
    IDirect3D9* real = Direct3DCreate9(sdkVersion);
    return real ? new FaultyDirect3D(real) : nullptr;
}
