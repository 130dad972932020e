/* The root-layer lock as a module sees it. */
#ifndef BRACKWEN_LOCK_H
#define BRACKWEN_LOCK_H

#include "BrackwenApi.h"
#include <windows.h>

BRACKWEN_EXTERN_C_BEGIN

/* The layout of the engine's recursive lock. A module may enter and leave the critical
   section at its start; owner (-1 when free) and count record the engine's own entries. */
typedef struct RecursiveLockRecord {
    CRITICAL_SECTION criticalSection;
    int32_t owner;
    int32_t count;
} RecursiveLockRecord;

BRACKWEN_STATIC_ASSERT(offsetof(RecursiveLockRecord, criticalSection) == 0, "lock layout");
BRACKWEN_STATIC_ASSERT(offsetof(RecursiveLockRecord, owner) == 24, "lock layout");
BRACKWEN_STATIC_ASSERT(offsetof(RecursiveLockRecord, count) == 28, "lock layout");
BRACKWEN_STATIC_ASSERT(sizeof(RecursiveLockRecord) == 32, "lock layout");

struct RecursiveLock;

/* The address of the root-layer lock, laid out as a RecursiveLockRecord; never null. The frame
   thread holds it while it draws a frame (around UpdateFrame) and while it presents, and the
   program's thread takes it to apply display changes. A scripter module's input handlers, or
   threads of its own, enter its critical section before they touch layers and leave it
   before they return; never wait for the program's thread while holding it (the program's
   thread may be waiting for it). A thread that waits for it gets it when the frame in progress
   lets it go, also while frames take longer than their slot. Any thread. */
struct RecursiveLock* BRACKWEN_CALL GetRootLayerLock(void);

BRACKWEN_EXTERN_C_END

#endif
