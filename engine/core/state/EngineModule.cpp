#include "state/EngineModule.h"

HMODULE EngineModuleHandle = nullptr;
