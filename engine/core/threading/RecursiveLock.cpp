/*
 * Pairs a critical section with a record of its owner and depth, which Enter and Leave change only
 * while the section is held.
 */
#include "threading/RecursiveLock.h"

RecursiveLock::RecursiveLock() {
    InitializeCriticalSection(&record_.criticalSection);
    record_.owner = -1;
    record_.count = 0;
}

RecursiveLock::~RecursiveLock() { DeleteCriticalSection(&record_.criticalSection); }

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

extern "C" RecursiveLock* BRACKWEN_CALL GetRootLayerLock(void) { return &RootLayerLock; }
