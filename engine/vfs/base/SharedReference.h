#pragma once

#include "base/StreamInstance.h"
#include "memory/MemoryBlock.h"

#include <loki/SmartPtr.h>

// Reference-counted holders; the counts come from Loki's small-object allocator.
typedef Loki::SmartPtr<Nollen::StreamInstance> SharedStream;
typedef Loki::SmartPtr<MemoryBlock> SharedBlock;
