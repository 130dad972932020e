#pragma once

#include "BrackwenLayer.h"

#include <vector>

// The layers one part of the game made, so that it can give every one of them back.
class LayerSet {
public:
    LayerSet() = default;
    LayerSet(const LayerSet&) = delete;
    LayerSet& operator=(const LayerSet&) = delete;
    ~LayerSet() { DestroyAll(); }

    // name as for CreateLayer; null when the engine made none (the game goes on without it).
    LayerRecord* Create(const wchar_t* name, int x, int y, int width, int height);
    void DestroyAll();
    int Live() const { return static_cast<int>(layers_.size()); }

private:
    std::vector<LayerRecord*> layers_;
};

// The layer's command; 0 for a missing layer.
intptr_t Command(LayerRecord* layer, const wchar_t* command, intptr_t a = 0, intptr_t b = 0);

// Layers made by every LayerSet and not yet destroyed.
int LiveLayers();
