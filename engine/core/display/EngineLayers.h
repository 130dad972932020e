#pragma once

#include <cstdint>
#include <windows.h>

struct LayerRecord;

// The few layer services the display and the frame loop use: layers of the current layer
// module made and destroyed through the registry, and the record operations they call.
LayerRecord* CreateEngineLayer(int x, int y, int width, int height);
void DestroyEngineLayer(LayerRecord* layer);
// The root layer of a frame buffer that goes: kept for the scripter module that may hold it.
void RetireEngineRootLayer(LayerRecord* layer);
// When no scripter module can hold a retired root any more.
void DestroyRetiredRootLayers();
intptr_t InvokeLayer(LayerRecord* layer, const wchar_t* command, intptr_t a, intptr_t b);
void DrawLayerOnto(LayerRecord* source, LayerRecord* destination, const RECT& target,
                   const RECT& from);
int FillEngineLayer(LayerRecord* layer, const RECT* rect, uint32_t colour);
