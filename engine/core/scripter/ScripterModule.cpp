#include "scripter/ScripterModule.h"

#include "BrackwenDisplay.h"
#include "BrackwenError.h"
#include "BrackwenSound.h"
#include "display/DisplayState.h"
#include "display/EngineLayers.h"
#include "framebuffer/FrameBuffer.h"
#include "modules/ModulePath.h"
#include "scripter/FrameSteps.h"
#include "settings/EngineSettings.h"
#include "sound/SoundModule.h"
#include "state/EngineState.h"
#include "state/GdiplusRuntime.h"
#include "threading/LockGuard.h"

namespace {
constexpr const wchar_t* Source = L"Brackwen.Brackwen.ScripterModule";

thread_local int scriptCallsOnThisThread = 0;

// Whether the calling thread may stop the frame thread (and, when 'unloads', free the
// module) now; reports why not. Waiting for the frame thread from itself, or while holding
// the lock its frame needs, would never end; freeing the module from inside one of its own
// calls would return into freed code.
bool MayStop(const ScripterModule& module, const wchar_t* function, bool unloads) {
    if (module.OnFrameThread()) {
        ThrowErrorMessage(Source, L"%s はフレームスレッドからは呼び出せません", function);
        return false;
    }
    const HANDLE thread = module.Handle();
    if (thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT &&
        CurrentThreadHoldsRootLayerLock()) {
        ThrowErrorMessage(Source, L"%s は RootLayerLock を保持したまま呼び出せません", function);
        return false;
    }
    if (unloads && ScriptCall::Inside()) {
        ThrowErrorMessage(Source, L"%s はスクリプターモジュールの呼び出し中には呼び出せません",
                          function);
        return false;
    }
    return true;
}

// One frame's draw phase, under RootLayerLock; the script asks to stop through its result.
void DrawFrame(ScripterModule& module, FrameSteps& steps) {
    LockGuard guard(RootLayerLock);
    BeginDrawFrameBuffer();
    steps.FillOverlayBackground();
    const ScripterUpdateFrameFunction updateFrame = module.updateFrame;
    int keepGoing = 0;
    if (updateFrame) {
        ScriptCall call;
        keepGoing = updateFrame();
    }
    if (keepGoing == 0)
        module.RequestStop();
    if (steps.TransitionRequested())
        steps.StepTransition();
    else
        steps.DrawOverlay();
    EndDrawFrameBuffer();
    if (steps.CaptureRequested())
        steps.CaptureFrame();
    if (steps.SnapshotWanted())
        steps.TakeSnapshot();
}
} // namespace

ScriptCall::ScriptCall() {
    ++scriptCallsOnThisThread;
}
ScriptCall::~ScriptCall() {
    --scriptCallsOnThisThread;
}
bool ScriptCall::Inside() {
    return scriptCallsOnThisThread > 0;
}

bool ScripterModule::OnFrameThread() const {
    const HANDLE thread = Handle();
    return thread && GetThreadId(thread) == GetCurrentThreadId();
}

ScripterModule::~ScripterModule() {
    StopAtDestruction();
}

bool ScripterModule::Load(const wchar_t* path) {
    if (!ModuleLoader::Load(path))
        return false;
    Bind(initialize, L"Initialize");
    Bind(terminate, L"Terminate");
    Bind(updateFrame, L"UpdateFrame");
    Bind(onMouseDown, L"OnMouseDown");
    Bind(onMouseUp, L"OnMouseUp");
    Bind(onMouseMove, L"OnMouseMove");
    Bind(onMouseWheel, L"OnMouseWheel");
    Bind(onKeyDown, L"OnKeyDown");
    Bind(onKeyUp, L"OnKeyUp");
    Bind(onExit, L"OnExit");
    Bind(save, L"Save");
    Bind(load, L"Load");
    Bind(canSave, L"CanSave");
    Bind(canLoad, L"CanLoad");
    return true;
}

void ScripterModule::StopFrameThread() {
    const HANDLE thread = Handle();
    if (!thread)
        return;
    RequestStop();
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        // Only sent messages: posted ones stay queued for the program's own loop.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    Stop();
}

void ScripterModule::Run() {
    FrameSteps steps;
    {
        LockGuard guard(RootLayerLock);
        if (const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer) {
            steps.frameWidth = frameBuffer->frameRect.right - frameBuffer->frameRect.left;
            steps.frameHeight = frameBuffer->frameRect.bottom - frameBuffer->frameRect.top;
        }
    }
    InitializeSound(TheDisplayState.window);
    steps.SetUpOverlay();

    while (KeepRunning()) {
        LetWaitingThreadsIn();
        try {
            DrawFrame(*this, steps);
        } catch (...) {
            // Nothing may end the process from here: the loop shuts down as if asked to.
            ThrowErrorMessage(Source, L"フレームの描画中に例外が発生しました");
            RequestStop();
        }
        steps.DestroyOldRootLayers();
        WaitForNextFrame(TheEngineState.frameStatistics);
        LetWaitingThreadsIn();
        UpdateFrameBuffer();
    }

    steps.TearDownTransition();
    steps.TearDownOverlay();
    if (const ScripterTerminateFunction function = terminate) {
        ScriptCall call;
        function();
    }
    TheSoundModule.Terminate();
    PostMessageW(TheDisplayState.window, WM_DESTROY, 0, 0);
}

extern "C" {

int BRACKWEN_CALL InitializeScripter(intptr_t argument) {
    ScripterModule& module = TheScripterModule;
    if (!MayStop(module, L"InitializeScripter", false))
        return 0;
    CreateFrameBuffer();
    module.StopFrameThread();
    if (!module.IsLoaded()) {
        if (const auto path = MakeFullModulePath(TheEngineSettings.scripterModule.Get()))
            module.Load(path->c_str());
        else
            ThrowErrorMessage(Source, L"スクリプターモジュールのパスが長すぎます: %s",
                              TheEngineSettings.scripterModule.Get());
    }
    const ScripterInitializeFunction initialize = module.initialize;
    if (!initialize)
        return 0;
    int initialized;
    {
        ScriptCall call;
        initialized = initialize(argument, TheDisplayState.rootLayer);
    }
    if (initialized == 0)
        return 0;
    module.Start();
    if (!module.Handle()) {
        ThrowErrorMessage(Source, L"フレームスレッドを開始できません");
        return 0;
    }
    return 1;
}

void BRACKWEN_CALL TerminateScripter(void) {
    if (!MayStop(TheScripterModule, L"TerminateScripter", true))
        return;
    TheScripterModule.StopFrameThread();
    TheScripterModule.Unload();
    DeleteFrameBuffer();
    // The script has had its Terminate and is gone: nothing can hold a retired root now.
    DestroyRetiredRootLayers();
    // Nothing of the engine draws any more; a later use starts GDI+ again.
    ShutdownGdiplus();
}
}
