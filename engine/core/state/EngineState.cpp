#include "state/EngineState.h"

EngineState TheEngineState;
