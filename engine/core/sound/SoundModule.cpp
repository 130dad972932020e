/*
 * Lends out calls into a loaded sound library and keeps it from being freed under a running call.
 * BeginCall and Initialize count a call in under the guard, the call itself runs without the
 * guard, and EndCall counts it out. Terminate closes the entrance, sleeps until the count is zero,
 * calls the library's own terminate and then unloads it. A second count, kept per thread, tells
 * Terminate when it was called from inside such a call.
 */
#include "sound/SoundModule.h"

#include "BrackwenError.h"
#include "modules/ModulePath.h"
#include "settings/EngineSettings.h"
#include "state/EngineModule.h"

namespace {
constexpr const wchar_t* Source = L"Brackwen.Brackwen.SoundModule";

// Calls into the sound module that the calling thread is inside right now.
thread_local int callsOnThisThread = 0;

class Guard {
public:
    explicit Guard(CRITICAL_SECTION& section) : section_(section) {
        EnterCriticalSection(&section_);
    }
    ~Guard() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION& section_;
};
} // namespace


SoundModule::SoundModule() {
    InitializeCriticalSection(&guard_);
    InitializeConditionVariable(&idle_);
}

SoundModule::~SoundModule() {
    if (!EngineProcessExiting())
        Unload();
    DeleteCriticalSection(&guard_);
}

bool SoundModule::Load(const wchar_t* path) {
    Guard guard(guard_);
    if (!ModuleLoader::Load(path))
        return false;
    Bind(initialize, L"Initialize");
    Bind(terminate, L"Terminate");
    Bind(updateFrame, L"UpdateFrame");
    Bind(createSoundInstance, L"CreateSoundInstance");
    Bind(destroySoundInstance, L"DestroySoundInstance");
    return true;
}

int SoundModule::Initialize(HWND window) {
    if (!IsLoaded()) {
        if (const auto path = MakeFullModulePath(TheEngineSettings.soundModule.Get()))
            Load(path->c_str());
        else
            ThrowErrorMessage(Source, L"サウンドモジュールのパスが長すぎます: %s",
                              TheEngineSettings.soundModule.Get());
    }
    SoundInitializeFunction function;
    {
        // The pointer is copied and counted under the guard but called without it, so a slow
        // Initialize does not hold up BeginCall or EndCall on another thread.
        Guard guard(guard_);
        function = closing_ ? nullptr : initialize;
        if (!function)
            return 0;
        ++callsInside_;
        ++callsOnThisThread;
    }
    const int result = function(window);
    EndCall();
    return result ? 1 : 0;
}

void SoundModule::Terminate() {
    {
        Guard guard(guard_);
        if (!IsLoaded() || closing_)
            return;
        if (callsOnThisThread > 0) {
            // Called from inside the module: freeing it would return into freed code.
            ThrowErrorMessage(Source, L"サウンドモジュールの呼び出し中には終了できません");
            return;
        }
        // New calls see no module from here on; the ones inside finish first.
        closing_ = true;
        // The sleep releases guard_, which EndCall needs to lower the count. The loop tests again
        // because a condition variable may wake early.
        while (callsInside_ > 0)
            SleepConditionVariableCS(&idle_, &guard_, INFINITE);
    }
    if (terminate)
        terminate();
    Guard guard(guard_);
    // Unloading and reopening under one guard keeps BeginCall from finding the entrance open while
    // the old library is still being freed.
    Unload();
    closing_ = false;
}

// A non-null result must be paired with EndCall on the same thread, since one of the two counts is
// thread-local.
void* SoundModule::BeginCall(Export which) {
    Guard guard(guard_);
    if (closing_ || !IsLoaded())
        return nullptr;
    void* target = which == CreateSoundInstanceExport
                       ? reinterpret_cast<void*>(createSoundInstance)
                       : reinterpret_cast<void*>(destroySoundInstance);
    if (!target)
        return nullptr;
    ++callsInside_;
    ++callsOnThisThread;
    return target;
}

void SoundModule::EndCall() {
    Guard guard(guard_);
    --callsOnThisThread;
    if (--callsInside_ == 0)
        WakeAllConditionVariable(&idle_);
}
