// A program that ends its process while the engine runs a frame thread and has a layer
// module registered, without any of the engine's shut-down calls. What the modules see at
// the exit lands in the exit probe's file.
#include "ExitProbeLog.h"
#include "LoadedEngine.h"

#include <string>

namespace {
FixtureBehaviour behaviour = {0, nullptr, 1, nullptr, nullptr};
}

extern "C" __declspec(dllexport) void __cdecl FixtureRecord(const char* module, const char* call,
                                                            intptr_t, intptr_t, intptr_t) {
    if (std::string(call) != "UpdateFrame")
        AppendExitProbeLog((std::string(module) + ":" + call).c_str());
}

extern "C" __declspec(dllexport) FixtureBehaviour* __cdecl FixtureGetBehaviour() {
    return &behaviour;
}

int main() {
    LoadedEngine engine;
    if (!engine.Module())
        return 2;
    EngineHostWindow host;
    ENGINE(engine, CreateLayer)(L"ExitProbeLayer", 0, 0, 8, 8);
    ENGINE(engine, SetScripterModule)(L"RecordingScript.dll");
    ENGINE(engine, SetSoundModule)(L"RecordingSound.dll");
    ENGINE(engine, SetDebugInfoFlag)(0, 1);
    ENGINE(engine, SetDebugInfoFlag)(1, 1);
    ENGINE(engine, InitializeDesplay)(host.Window(), 1);
    ENGINE(engine, SetFrameSize)(320, 200);
    int started = 0;
    host.Invoke([&] { started = ENGINE(engine, InitializeScripter)(0); });
    if (!started)
        return 3;
    // Some frames, then the end of the process with the frame thread still running.
    Sleep(300);
    AppendExitProbeLog("child:exit");
    ExitProcess(7);
}
