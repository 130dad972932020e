/*
 * Hands the display code's layer requests on to the layer manager in TheEngineState, or straight
 * to the layer record calls. Making, destroying and retiring layers go through the manager, while
 * filling, invoking and drawing act on the record itself.
 */
#include "display/EngineLayers.h"

#include "layer/LayerCalls.h"
#include "state/EngineState.h"

LayerRecord* CreateEngineLayer(int x, int y, int width, int height) {
    return TheEngineState.layerManager.CreateLayer(nullptr, x, y, width, height);
}

void DestroyEngineLayer(LayerRecord* layer) {
    TheEngineState.layerManager.DestroyLayer(layer);
}

void RetireEngineRootLayer(LayerRecord* layer) {
    TheEngineState.layerManager.RetireRootLayer(layer);
}

void DestroyRetiredRootLayers() {
    TheEngineState.layerManager.DestroyRetiredRoots();
}

int FillEngineLayer(LayerRecord* layer, const RECT* rect, uint32_t colour) {
    return FillRectLayer(layer, rect, colour);
}

intptr_t InvokeLayer(LayerRecord* layer, const wchar_t* command, intptr_t a, intptr_t b) {
    return LayerInvoke(layer, command, a, b);
}

void DrawLayerOnto(LayerRecord* source, LayerRecord* destination, const RECT& t, const RECT& f) {
    // A null destination draws nothing. Both rectangles go on as edges, not sizes.
    if (destination)
        LayerDraw(source, destination, t.left, t.top, t.right, t.bottom, f.left, f.top, f.right,
                  f.bottom);
}
