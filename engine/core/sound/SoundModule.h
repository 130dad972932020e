#pragma once

#include "BrackwenSound.h"
#include "modules/ModuleLoader.h"

#include <windows.h>

// The sound module: loaded, initialised and terminated on the frame thread, reached by the
// script through CreateSound and DestroySound from either thread. Every call into the module
// counts as in use, and the module is only freed once no call is inside it.
class SoundModule : public ModuleLoader {
public:
    enum Export { CreateSoundInstanceExport, DestroySoundInstanceExport };

    SoundModule();
    ~SoundModule();
    SoundModule(const SoundModule&) = delete;
    SoundModule& operator=(const SoundModule&) = delete;

    bool Load(const wchar_t* path);

    // Loads the module when none is loaded, then its Initialize(window).
    int Initialize(HWND window);
    // Its Terminate once no other call is inside it, then the module is freed.
    void Terminate();

    // The export to forward to, counted as in use; null (nothing counted) without a module,
    // without that export, or while the module is going.
    void* BeginCall(Export which);
    void EndCall();

    SoundInitializeFunction initialize = nullptr;
    SoundTerminateFunction terminate = nullptr;
    SoundUpdateFrameFunction updateFrame = nullptr;
    SoundCreateSoundInstanceFunction createSoundInstance = nullptr;
    SoundDestroySoundInstanceFunction destroySoundInstance = nullptr;

private:
    CRITICAL_SECTION guard_;
    CONDITION_VARIABLE idle_;
    int callsInside_ = 0;
    bool closing_ = false;
};

extern SoundModule TheSoundModule;
