/* The engine's interface for scripter modules, layer modules and the host. */
#ifndef BRACKWEN_H
#define BRACKWEN_H

#include "BrackwenApi.h"
#include "BrackwenDisplay.h"
#include "BrackwenError.h"
#include "BrackwenImage.h"
#include "BrackwenInput.h"
#include "BrackwenLayer.h"
#include "BrackwenLock.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "BrackwenSound.h"
#include "BrackwenStream.h"
#include "BrackwenTransition.h"

#endif
