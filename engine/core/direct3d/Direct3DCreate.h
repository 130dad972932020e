#pragma once

#include <d3d9.h>

// Every IDirect3D9 object of the engine is made here, so that a test can put objects of its
// own in front of the real ones (a device that gets lost, a creation that fails).
using Direct3DCreateFunction = IDirect3D9*(WINAPI*)(UINT sdkVersion);

IDirect3D9* CreateDirect3D();
// Null restores the system's Direct3DCreate9.
void SetDirect3DCreate(Direct3DCreateFunction create);
