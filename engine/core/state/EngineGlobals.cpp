// The engine's globals that need code to be built, defined in one place so that the order
// is the language's: built top to bottom at load, destroyed bottom to top at unload.
//
// At unload the engine state goes first (its registry terminates and unloads the layer
// modules), then the sound module and the scripter module with their frame thread, the
// transition, the display state (which lets go of its window hook) and the root-layer lock
// last, after everything that may still take it. Values without code (flags, numbers, null
// pointers, the error catcher) are part of the library's image. The layer modules' device
// manager is built at its first use and never destroyed, so it outlives them all.
#include "display/DisplayState.h"
#include "scripter/ScripterModule.h"
#include "settings/EngineSettings.h"
#include "sound/SoundModule.h"
#include "state/EngineState.h"
#include "threading/RecursiveLock.h"
#include "transition/TransitionState.h"

RecursiveLock RootLayerLock;
EngineSettings TheEngineSettings;
DisplayState TheDisplayState;
TransitionState TheTransitionState;
ScripterModule TheScripterModule;
SoundModule TheSoundModule;
EngineState TheEngineState;
