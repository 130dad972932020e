#include "state/GdiplusRuntime.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

// Constant-initialised: usable before and after every other global of the library.
SRWLOCK lock = SRWLOCK_INIT;
ULONG_PTR token = 0;
bool started = false;
// A failed start-up is not retried on every use; a shut-down allows the next try.
bool attempted = false;
int startups = 0;
int shutdowns = 0;
thread_local int usesOnThisThread = 0;

void Start() {
    attempted = true;
    Gdiplus::GdiplusStartupInput input(nullptr, FALSE, FALSE);
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return;
    started = true;
    ++startups;
    // GDI+ runs a thread of its own: its DLL must stay even when the engine is unloaded
    // without a shut-down.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"gdiplus.dll", &pinned);
}

} // namespace

GdiplusUse::GdiplusUse() {
    if (usesOnThisThread++ > 0) {
        ready_ = started;
        return;
    }
    AcquireSRWLockShared(&lock);
    if (!started && !attempted) {
        ReleaseSRWLockShared(&lock);
        AcquireSRWLockExclusive(&lock);
        if (!started && !attempted)
            Start();
        ReleaseSRWLockExclusive(&lock);
        AcquireSRWLockShared(&lock);
    }
    ready_ = started;
}

GdiplusUse::~GdiplusUse() {
    if (--usesOnThisThread == 0)
        ReleaseSRWLockShared(&lock);
}

void ShutdownGdiplus() {
    if (usesOnThisThread > 0)
        return;
    AcquireSRWLockExclusive(&lock);
    if (started) {
        Gdiplus::GdiplusShutdown(token);
        token = 0;
        started = false;
        ++shutdowns;
    }
    attempted = false;
    ReleaseSRWLockExclusive(&lock);
}

GdiplusCounts GetGdiplusCounts() {
    AcquireSRWLockShared(&lock);
    const GdiplusCounts counts = {startups, shutdowns};
    ReleaseSRWLockShared(&lock);
    return counts;
}
