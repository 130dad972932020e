#pragma once

#include "threading/RecursiveLock.h"

// Enters a lock once and leaves it as often as it entered, also when an exception passes.
class LockGuard {
public:
    explicit LockGuard(RecursiveLock& lock) : lock_(&lock), entries_(1) { lock.Enter(); }
    ~LockGuard() {
        for (; entries_ > 0; --entries_)
            lock_->Leave();
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    RecursiveLock* lock_;
    int32_t entries_;
};
