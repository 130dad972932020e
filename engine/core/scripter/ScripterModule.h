#pragma once

#include "BrackwenScripter.h"
#include "modules/ModuleLoader.h"
#include "threading/Thread.h"

// The scripter module and the frame thread that runs it. Its exports are bound to the
// module: they are cleared whenever it goes.
class ScripterModule : public ModuleLoader, public Thread {
public:
    ScripterModule() = default;
    // Stops the frame thread first (without waiting while the library is detached); the
    // module goes after.
    ~ScripterModule();

    bool Load(const wchar_t* path);
    // The frame loop.
    void Run() override;

    // Stops and joins the frame thread. The waiting thread answers messages sent to it
    // meanwhile, so that a frame thread sending to the program's window finishes.
    void StopFrameThread();
    // Whether the calling thread is the frame thread.
    bool OnFrameThread() const;

    ScripterInitializeFunction initialize = nullptr;
    ScripterTerminateFunction terminate = nullptr;
    ScripterUpdateFrameFunction updateFrame = nullptr;
    ScripterOnMouseDownFunction onMouseDown = nullptr;
    ScripterOnMouseUpFunction onMouseUp = nullptr;
    ScripterOnMouseMoveFunction onMouseMove = nullptr;
    ScripterOnMouseWheelFunction onMouseWheel = nullptr;
    ScripterOnKeyDownFunction onKeyDown = nullptr;
    ScripterOnKeyUpFunction onKeyUp = nullptr;
    ScripterOnExitFunction onExit = nullptr;
    ScripterSaveFunction save = nullptr;
    ScripterLoadFunction load = nullptr;
    ScripterCanSaveFunction canSave = nullptr;
    ScripterCanLoadFunction canLoad = nullptr;
};

extern ScripterModule TheScripterModule;

// Marks a call into the scripter module on the calling thread for as long as it lasts: the
// module must not be unloaded under a call that is still inside it.
class ScriptCall {
public:
    ScriptCall();
    ~ScriptCall();
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;
    static bool Inside();
};
