#pragma once

#include <cstdint>

// The engine's screen transitions, looked up when the game starts: an engine without them
// gives plain cuts.
struct Transitions {
    void(__cdecl* SetTransitionType)(int32_t type) = nullptr;
    int32_t(__cdecl* GetTransitionPhase)() = nullptr;
    void(__cdecl* BeginTransition)(uint32_t milliseconds) = nullptr;

    void Find();
    // Starts a cross-fade of the given length from the frame being drawn; false: a cut.
    bool CrossFade(uint32_t milliseconds) const;
    // -1 when none runs.
    int32_t Phase() const { return GetTransitionPhase ? GetTransitionPhase() : -1; }
};
