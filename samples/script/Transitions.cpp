/*
 * Finds the engine's transition functions by name in Brackwen.dll, which must already be loaded. A
 * pointer that isn't found is null, and CrossFade then returns false without calling anything, so
 * Find has to run first.
 */
#include "Transitions.h"

#include <windows.h>

namespace {
template <typename Function> void Look(HMODULE engine, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(engine, name)));
}
} // namespace

void Transitions::Find() {
    HMODULE engine = GetModuleHandleW(L"Brackwen.dll");
    if (!engine)
        return;
    Look(engine, "SetTransitionType", SetTransitionType);
    Look(engine, "GetTransitionPhase", GetTransitionPhase);
    Look(engine, "BeginTransition", BeginTransition);
}

bool Transitions::CrossFade(uint32_t milliseconds) const {
    if (!SetTransitionType || !BeginTransition)
        return false;
    SetTransitionType(0);
    BeginTransition(milliseconds);
    return true;
}
