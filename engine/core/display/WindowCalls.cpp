#include "display/WindowCalls.h"

#include "display/DisplayState.h"

#include <deque>
#include <mutex>
#include <utility>

namespace {
struct QueuedCall {
    HWND window;
    const void* owner;
    WindowCalls::Work work;
};

std::mutex& QueueLock() {
    static std::mutex lock;
    return lock;
}

std::deque<QueuedCall>& Queue() {
    static std::deque<QueuedCall> queue;
    return queue;
}

DWORD WindowThread(HWND window) {
    return window ? GetWindowThreadProcessId(window, nullptr) : 0;
}

// The next queued call the calling thread may run: one for a window of this thread, or one
// whose window is gone (dropped).
bool TakeNext(QueuedCall& next) {
    const DWORD self = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(QueueLock());
    std::deque<QueuedCall>& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        const DWORD thread = WindowThread(it->window);
        if (thread == self || thread == 0) {
            next = std::move(*it);
            queue.erase(it);
            if (thread == 0)
                next.work = nullptr;
            return true;
        }
    }
    return false;
}

bool PendingFor(HWND window) {
    std::lock_guard<std::mutex> lock(QueueLock());
    for (const QueuedCall& call : Queue())
        if (call.window == window)
            return true;
    return false;
}
} // namespace

bool WindowCalls::MayWaitFor(HWND window) {
    const DWORD thread = WindowThread(window);
    // No window: the calls fail at once and wait for nobody.
    if (thread == 0 || thread == GetCurrentThreadId())
        return true;
    return !CurrentThreadHoldsRootLayerLock();
}

bool WindowCalls::Run(HWND window, Work work, const void* owner) {
    if (!work)
        return true;
    const DWORD thread = WindowThread(window);
    if (thread == GetCurrentThreadId()) {
        RunQueued();
        work();
        return true;
    }
    // Behind work already queued for the window, so that the calls keep their order.
    if (MayWaitFor(window) && !PendingFor(window)) {
        work();
        return true;
    }
    try {
        std::lock_guard<std::mutex> lock(QueueLock());
        Queue().push_back({window, owner, std::move(work)});
    } catch (...) {
        return false;
    }
    PostMessageW(window, WM_USER, 0, 0);
    return false;
}

void WindowCalls::RunQueued() {
    QueuedCall next;
    while (TakeNext(next)) {
        try {
            if (next.work)
                next.work();
        } catch (...) {
            // The window's thread runs this for the program: nothing may escape to it.
        }
        next.work = nullptr;
    }
}

void WindowCalls::Forget(const void* owner) {
    if (!owner)
        return;
    std::deque<QueuedCall> dropped;
    {
        std::lock_guard<std::mutex> lock(QueueLock());
        std::deque<QueuedCall>& queue = Queue();
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->owner == owner) {
                dropped.push_back(std::move(*it));
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The dropped work is destroyed outside the lock: what it captured may take locks.
}

bool WindowCalls::Pending() {
    std::lock_guard<std::mutex> lock(QueueLock());
    return !Queue().empty();
}
