#include "BrackwenSound.h"

#include "sound/SoundModule.h"

#include <cstdint>

// CreateSound and DestroySound hand the caller's stack to the sound module as it is: the
// caller's return address is set aside, the export is called on the caller's arguments, and
// the return address is restored around the end of the call. The engine reads no argument,
// whatever their number, and the module stays loaded until its call has returned.

namespace {
// The return addresses of the forwarded calls that are running on this thread, innermost
// last. Deeper nesting than this is refused.
constexpr int MaxNesting = 32;
thread_local void* returnAddresses[MaxNesting];
thread_local int nesting = 0;
} // namespace

extern "C" {

void* BRACKWEN_CALL BeginSoundForward(int which, void* returnAddress) {
    if (nesting >= MaxNesting)
        return nullptr;
    void* target = TheSoundModule.BeginCall(static_cast<SoundModule::Export>(which));
    if (target)
        returnAddresses[nesting++] = returnAddress;
    return target;
}

void* BRACKWEN_CALL EndSoundForward() {
    TheSoundModule.EndCall();
    return returnAddresses[--nesting];
}

int BRACKWEN_CALL InitializeSound(HWND window) {
    return TheSoundModule.Initialize(window);
}

void BRACKWEN_CALL TerminateSound(void) {
    TheSoundModule.Terminate();
}
}

// eax and edx carry the export's result past the end of the call.
#define SOUND_FORWARD(name, which)                                                                 \
    "    .text\n"                                                                                  \
    "    .globl _" name "\n"                                                                       \
    "    .def _" name "; .scl 2; .type 32; .endef\n"                                               \
    "_" name ":\n"                                                                                 \
    "    pushl (%esp)\n"                                                                           \
    "    pushl $" #which "\n"                                                                      \
    "    call _BeginSoundForward\n"                                                                \
    "    addl $8, %esp\n"                                                                          \
    "    testl %eax, %eax\n"                                                                       \
    "    jz 1f\n"                                                                                  \
    "    addl $4, %esp\n"                                                                          \
    "    call *%eax\n"                                                                             \
    "    subl $4, %esp\n"                                                                          \
    "    pushl %eax\n"                                                                             \
    "    pushl %edx\n"                                                                             \
    "    call _EndSoundForward\n"                                                                  \
    "    movl %eax, 8(%esp)\n"                                                                     \
    "    popl %edx\n"                                                                              \
    "    popl %eax\n"                                                                              \
    "1:  ret\n"

asm(SOUND_FORWARD("CreateSound", 0) SOUND_FORWARD("DestroySound", 1));
