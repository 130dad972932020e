/*
 * Checks that a recursive lock's recorded owner and count follow its entries and leaves, also when
 * a guard or a module working on the exported record takes part. Whether the lock is really free
 * is asked from a second thread, because the owning thread could enter a critical section again.
 */
#include "threading/LockGuard.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Thread ids are compared as the signed 32-bit values the lock records, where -1 stands for no
// owner.
int32_t Self() { return static_cast<int32_t>(GetCurrentThreadId()); }

// Tries the critical section itself, past the lock's own Enter, and gives back an entry it
// obtains; the join ends the thread before the result is read.
bool OtherThreadCanEnter(RecursiveLock& lock) {
    bool entered = false;
    std::thread([&] {
        auto* cs = const_cast<CRITICAL_SECTION*>(&lock.Record().criticalSection);
        entered = TryEnterCriticalSection(cs) != 0;
        if (entered)
            LeaveCriticalSection(cs);
    }).join();
    return entered;
}

TEST(RecursiveLock, RecordsOwnerAndCountUntilTheLastLeave) {
    RecursiveLock lock;
    EXPECT_EQ(lock.Owner(), -1);
    EXPECT_EQ(lock.Count(), 0);
    lock.Enter();
    lock.Enter();
    EXPECT_EQ(lock.Owner(), Self());
    EXPECT_EQ(lock.Count(), 2);
    lock.Leave();
    EXPECT_EQ(lock.Owner(), Self());
    EXPECT_EQ(lock.Count(), 1);
    EXPECT_FALSE(OtherThreadCanEnter(lock));
    lock.Leave();
    EXPECT_EQ(lock.Owner(), -1);
    EXPECT_EQ(lock.Count(), 0);
    EXPECT_TRUE(OtherThreadCanEnter(lock));
}

TEST(LockGuard, InsideAnOuterEntryLeavesTheOwnerInPlace) {
    RecursiveLock lock;
    lock.Enter();
    {
        LockGuard guard(lock);
        EXPECT_EQ(lock.Count(), 2);
    }
    EXPECT_EQ(lock.Owner(), Self());
    EXPECT_EQ(lock.Count(), 1);
    lock.Leave();
    EXPECT_EQ(lock.Owner(), -1);
}

TEST(LockGuard, LeavesWhenAnExceptionPasses) {
    RecursiveLock lock;
    try {
        LockGuard guard(lock);
        // Unwinding destroys the guard before the handler is entered, so the lock is already left
        // when the checks run.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(lock.Count(), 0);
    EXPECT_TRUE(OtherThreadCanEnter(lock));
}

TEST(RootLayerLock, ExportedAddressIsTheEngineLockAndItsCriticalSectionComesFirst) {
    RecursiveLock* exported = GetRootLayerLock();
    ASSERT_EQ(exported, &RootLayerLock);
    // A module enters through the record's leading critical section.
    auto* record = reinterpret_cast<RecursiveLockRecord*>(exported);
    EnterCriticalSection(&record->criticalSection);
    EXPECT_FALSE(OtherThreadCanEnter(RootLayerLock));
    LeaveCriticalSection(&record->criticalSection);
    RootLayerLock.Enter();
    RootLayerLock.Enter();
    EXPECT_EQ(record->owner, Self());
    EXPECT_EQ(record->count, 2);
    RootLayerLock.Leave();
    RootLayerLock.Leave();
    EXPECT_EQ(record->owner, -1);
    EXPECT_EQ(record->count, 0);
}

} // namespace
