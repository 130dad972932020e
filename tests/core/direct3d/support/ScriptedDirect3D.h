#pragma once

// The Direct3D objects a test scripts: put in front of the real ones through the engine's
// Direct3DCreate seam, they answer what the script says and pass everything else on.
#include "ForwardingDirect3D.h"

#include <optional>
#include <utility>
#include <vector>

struct DeviceScript {
    bool noDirect3D = false;       // the creation function returns null
    bool failCreateDevice = false; // every CreateDevice fails
    bool failCaps = false;         // GetDeviceCaps fails
    std::optional<DWORD> textureCaps;
    std::optional<DWORD> maxTextureSize;
    std::optional<UINT> modeCount; // modes of distinct sizes, 640 + i wide
    std::optional<HRESULT> cooperativeLevel;
    std::optional<HRESULT> present;
    // Taken one per Reset, front first; when empty the real device resets.
    std::vector<HRESULT> resets;
    // What was asked.
    std::vector<std::pair<D3DDEVTYPE, DWORD>> createTries;
    int resetCalls = 0;
    // Clears, scenes, render targets, render states, fills and primitives asked of the device.
    int drawCalls = 0;
    // Called at every Reset, before it is answered.
    void (*onReset)() = nullptr;
};

DeviceScript& Script();
// Forgets the script and restores the real creation.
void ResetScript();
// The engine's creation function that makes scripted objects.
IDirect3D9* WINAPI CreateScriptedDirect3D(UINT sdkVersion);
