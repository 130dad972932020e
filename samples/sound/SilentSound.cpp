// The sample game's sound module: it plays nothing. Sounds it is asked for get handles so that
// the game can create and destroy them as it would with a real one.

#include "BrackwenSound.h"

#include <atomic>

namespace {
std::atomic<intptr_t> lastHandle{0};
}

extern "C" {

int __cdecl Initialize(HWND) {
    return 1;
}

void __cdecl Terminate() {}

int __cdecl UpdateFrame() {
    return 1;
}

// Any arguments; the first names the sound. A new handle, never 0.
intptr_t __cdecl CreateSoundInstance(intptr_t, ...) {
    return ++lastHandle;
}

intptr_t __cdecl DestroySoundInstance(intptr_t handle, ...) {
    return handle != 0 ? 1 : 0;
}
}
