// The recording fixtures' sink of a test process that loads the engine at run time: every
// call but the per-frame ones goes into the recording layers' log as "module:call".
#include "../../scripter/fixtures/FixtureProtocol.h"
#include "RecordingLayerLog.h"

#include <string>

namespace {
FixtureBehaviour behaviour = {0, nullptr, 1, nullptr, nullptr};
}

extern "C" __declspec(dllexport) void __cdecl FixtureRecord(const char* module, const char* call,
                                                            intptr_t, intptr_t, intptr_t) {
    const std::string name = call;
    if (name == "UpdateFrame")
        return;
    const std::string text = std::string(module) + ":" + name;
    AppendRecordingLayerLog(std::wstring(text.begin(), text.end()));
}

extern "C" __declspec(dllexport) FixtureBehaviour* __cdecl FixtureGetBehaviour() {
    return &behaviour;
}
