/*
 * Keeps the pointer of each layer a set makes, so that DestroyAll can give them back. A count
 * shared by all sets moves with every creation and destruction, and LiveLayers reads it.
 */
#include "LayerSet.h"

namespace {
int liveLayers = 0;
}

LayerRecord* LayerSet::Create(const wchar_t* name, int x, int y, int width, int height) {
    LayerRecord* layer = CreateLayer(name, x, y, width, height);
    if (layer) {
        layers_.push_back(layer);
        ++liveLayers;
    }
    return layer;
}

void LayerSet::DestroyAll() {
    for (LayerRecord* layer : layers_) {
        DestroyLayer(layer);
        --liveLayers;
    }
    layers_.clear();
}

intptr_t Command(LayerRecord* layer, const wchar_t* command, intptr_t a, intptr_t b) {
    return layer && layer->Invoke ? layer->Invoke(layer, command, a, b) : 0;
}

int LiveLayers() {
    return liveLayers;
}
