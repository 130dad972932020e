/*
 * Forwards the soak's two exported C calls to the engine's creation seam and layer registry.
 */
#include "SoakHooks.h"

#include "direct3d/Direct3DCreate.h"
#include "state/EngineState.h"

extern "C" {

void BRACKWEN_CALL SoakSetDirect3DCreate(SoakDirect3DCreateFunction create) {
    SetDirect3DCreate(create);
}

int32_t BRACKWEN_CALL SoakLiveLayers(void) {
    return TheEngineState.layerManager.AllLive();
}

} // extern "C"
