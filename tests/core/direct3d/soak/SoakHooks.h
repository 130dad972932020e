#pragma once

// What the loss soak's build of the engine library exports beyond the engine's interface: its
// Direct3D creation seam and the registry's count of live layers.
#include "BrackwenApi.h"

#include <d3d9.h>

BRACKWEN_EXTERN_C_BEGIN

typedef IDirect3D9*(WINAPI* SoakDirect3DCreateFunction)(UINT sdkVersion);

/* Null restores the system's Direct3DCreate9. */
void BRACKWEN_CALL SoakSetDirect3DCreate(SoakDirect3DCreateFunction create);
/* Layers of every kind created and not destroyed. */
int32_t BRACKWEN_CALL SoakLiveLayers(void);

BRACKWEN_EXTERN_C_END
