/* The engine's interface for scripter modules, layer modules and the host. */
#ifndef BRACKWEN_H
#define BRACKWEN_H

#include "BrackwenApi.h"
#include "BrackwenError.h"
#include "BrackwenLock.h"
#include "BrackwenSettings.h"

#endif
