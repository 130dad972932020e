#pragma once

#include "BrackwenLock.h"

// A critical section that records its owner thread and entry count in the layout modules see.
struct RecursiveLock {
public:
    RecursiveLock();
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Enter();
    void Leave();

    int32_t Owner() const { return record_.owner; }
    int32_t Count() const { return record_.count; }
    const RecursiveLockRecord& Record() const { return record_; }

    // Whether a thread has asked for the critical section, directly or through Enter, and
    // none has taken it since it was let go. The critical section is not fair: a thread
    // that lets it go and takes it again at once keeps such a waiter out, so a thread about
    // to do that can first wait for this to end. Only meaningful while the caller does not
    // hold the lock.
    bool WaitedFor() const;

private:
    RecursiveLockRecord record_;
};

static_assert(sizeof(RecursiveLock) == sizeof(RecursiveLockRecord), "modules see the record");

// The engine's lock around all drawing on the root layer.
extern RecursiveLock RootLayerLock;
