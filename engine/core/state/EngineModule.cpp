/*
 * Holds the library's module handle and its recorded kind of detach for other code to query.
 */
#include "state/EngineModule.h"

#include <atomic>

HMODULE EngineModuleHandle = nullptr;

namespace {
std::atomic<EngineDetach> detachKind{EngineDetach::None};
}

void RecordEngineDetach(EngineDetach detach) {
    detachKind = detach;
}
EngineDetach CurrentEngineDetach() {
    return detachKind.load();
}
