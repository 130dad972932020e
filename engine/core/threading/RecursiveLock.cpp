#include "threading/RecursiveLock.h"

RecursiveLock::RecursiveLock() {
    InitializeCriticalSection(&record_.criticalSection);
    record_.owner = -1;
    record_.count = 0;
}

RecursiveLock::~RecursiveLock() {
    DeleteCriticalSection(&record_.criticalSection);
}

void RecursiveLock::Enter() {
    EnterCriticalSection(&record_.criticalSection);
    record_.owner = static_cast<int32_t>(GetCurrentThreadId());
    ++record_.count;
}

void RecursiveLock::Leave() {
    // Done before the release: afterwards another thread may already be recording itself.
    if (--record_.count == 0)
        record_.owner = -1;
    LeaveCriticalSection(&record_.criticalSection);
}

bool RecursiveLock::WaitedFor() const {
    // The critical section's own record: a lock count of -1 means free with nobody
    // waiting (both the older count and the newer bit layout say so), and a waiter that
    // takes it sets the owner. Read without the lock, as a snapshot.
    const auto& section = record_.criticalSection;
    const LONG lockCount = *static_cast<const volatile LONG*>(&section.LockCount);
    const HANDLE owner = *static_cast<const volatile HANDLE*>(&section.OwningThread);
    return lockCount != -1 && owner == nullptr;
}

extern "C" RecursiveLock* BRACKWEN_CALL GetRootLayerLock(void) {
    return &RootLayerLock;
}
