#include "display/DisplayState.h"

#include "display/EngineLayers.h"
#include "framebuffer/FrameBuffer.h"
#include "threading/LockGuard.h"

std::recursive_mutex& FrameBufferAccess() {
    static std::recursive_mutex access;
    return access;
}

void DeleteFrameBuffer() {
    LockGuard guard(RootLayerLock);
    FrameBuffer* frameBuffer;
    {
        std::lock_guard<std::recursive_mutex> access(FrameBufferAccess());
        frameBuffer = TheDisplayState.frameBuffer.exchange(nullptr);
    }
    if (LayerRecord* border = TheDisplayState.borderLayer.exchange(nullptr))
        DestroyEngineLayer(border);
    TheDisplayState.rootLayer = nullptr;
    delete frameBuffer;
}

namespace {
std::atomic<int> windowThreadsWaiting{0};
// Long enough for a woken thread to be scheduled on a loaded machine; a thread that holds
// the lock longer is waited for on the lock itself.
constexpr DWORD LetInMilliseconds = 50;

bool ThreadsWaiting() {
    return windowThreadsWaiting.load() > 0 || RootLayerLock.WaitedFor();
}
} // namespace

WindowThreadLock::WindowThreadLock() {
    ++windowThreadsWaiting;
    RootLayerLock.Enter();
    --windowThreadsWaiting;
}

WindowThreadLock::~WindowThreadLock() {
    RootLayerLock.Leave();
}

void LetWaitingThreadsIn() {
    if (!ThreadsWaiting())
        return;
    const DWORD start = GetTickCount();
    for (int round = 0; ThreadsWaiting(); ++round) {
        if (GetTickCount() - start > LetInMilliseconds)
            return;
        Sleep(round < 16 ? 0 : 1);
    }
}

bool CurrentThreadHoldsRootLayerLock() {
    const DWORD self = GetCurrentThreadId();
    if (RootLayerLock.Count() > 0 && RootLayerLock.Owner() == static_cast<int32_t>(self))
        return true;
    // A module may have entered the critical section directly, past the engine's count.
    return RootLayerLock.Record().criticalSection.OwningThread ==
           reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(self));
}
