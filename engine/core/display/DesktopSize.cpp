#include "display/DesktopSize.h"

#include "framebuffer/DisplayEnvironment.h"
#include "state/EngineModule.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<unsigned> generation{1};

struct Cached {
    unsigned generation = 0;
    const DisplayEnvironment* environment = nullptr;
    HWND window = nullptr;
    int width = 0;
    int height = 0;
};

std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}
Cached cached;

// Defined before hookRelease, so it is still there when hookRelease goes.
std::mutex hookLock;
HHOOK hook = nullptr;
DWORD hookedThread = 0;

// A library unloaded before TerminateDesplay must not leave its hook procedure behind; at
// the process's exit the hooks go with the process.
struct HookRelease {
    ~HookRelease() {
        if (!EngineProcessExiting())
            DesktopSize::StopWatching();
    }
} hookRelease;

LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION &&
        reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_DISPLAYCHANGE)
        DesktopSize::Invalidate();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

void DesktopSize::Get(HWND window, int& width, int& height) {
    const unsigned current = generation.load();
    const DisplayEnvironment* environment = &CurrentDisplayEnvironment();
    {
        std::lock_guard<std::mutex> lock(CacheLock());
        if (cached.generation == current && cached.environment == environment &&
            cached.window == window) {
            width = cached.width;
            height = cached.height;
            return;
        }
    }
    // Asked outside the lock; an invalidation meanwhile leaves the result stale.
    environment->screenSize(window, width, height);
    std::lock_guard<std::mutex> lock(CacheLock());
    cached = {current, environment, window, width, height};
}

void DesktopSize::Invalidate() {
    ++generation;
}

void DesktopSize::Watch(HWND window) {
    const DWORD thread = window ? GetWindowThreadProcessId(window, nullptr) : 0;
    std::lock_guard<std::mutex> lock(hookLock);
    if (thread == hookedThread)
        return;
    if (hook)
        UnhookWindowsHookEx(hook);
    hook = thread ? SetWindowsHookExW(WH_CALLWNDPROC, &WatchMessages, nullptr, thread) : nullptr;
    hookedThread = hook ? thread : 0;
    Invalidate();
}

void DesktopSize::StopWatching() {
    std::lock_guard<std::mutex> lock(hookLock);
    if (hook)
        UnhookWindowsHookEx(hook);
    hook = nullptr;
    hookedThread = 0;
}
