#include "scripter/ScripterModule.h"

#include "BrackwenDisplay.h"
#include "BrackwenError.h"
#include "BrackwenSound.h"
#include "display/DisplayState.h"
#include "framebuffer/FrameBuffer.h"
#include "modules/ModulePath.h"
#include "scripter/FrameSteps.h"
#include "settings/EngineSettings.h"
#include "sound/SoundModule.h"
#include "state/EngineState.h"
#include "threading/LockGuard.h"

namespace {
constexpr const wchar_t* Source = L"Brackwen.Brackwen.ScripterModule";

// One frame's draw phase, under RootLayerLock; the script asks to stop through its result.
void DrawFrame(ScripterModule& module, FrameSteps& steps) {
    LockGuard guard(RootLayerLock);
    BeginDrawFrameBuffer();
    steps.FillOverlayBackground();
    const ScripterUpdateFrameFunction updateFrame = module.updateFrame;
    if (!updateFrame || updateFrame() == 0)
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

ScripterModule TheScripterModule;

ScripterModule::~ScripterModule() {
    Stop();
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
        try {
            DrawFrame(*this, steps);
        } catch (...) {
            // Nothing may end the process from here: the loop shuts down as if asked to.
            ThrowErrorMessage(Source, L"フレームの描画中に例外が発生しました");
            RequestStop();
        }
        WaitForNextFrame(TheEngineState.frameStatistics);
        UpdateFrameBuffer();
    }

    steps.TearDownTransition();
    steps.TearDownOverlay();
    if (const ScripterTerminateFunction function = terminate)
        function();
    TheSoundModule.Terminate();
    PostMessageW(TheDisplayState.window, WM_DESTROY, 0, 0);
}

extern "C" {

int BRACKWEN_CALL InitializeScripter(intptr_t argument) {
    ScripterModule& module = TheScripterModule;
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
    if (initialize(argument, TheDisplayState.rootLayer) == 0)
        return 0;
    module.Start();
    if (!module.Handle()) {
        ThrowErrorMessage(Source, L"フレームスレッドを開始できません");
        return 0;
    }
    return 1;
}

void BRACKWEN_CALL TerminateScripter(void) {
    TheScripterModule.StopFrameThread();
    TheScripterModule.Unload();
    DeleteFrameBuffer();
}
}
