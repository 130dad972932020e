/*
 * Makes the mask layer on demand and destroys it together with the snapshot when a transition's
 * layers are released.
 */
#include "transition/TransitionLayers.h"

#include "BrackwenLayer.h"
#include "state/EngineState.h"

LayerRecord* TransitionMaskLayer(TransitionLayers& layers) {
    // After a failed creation this stays null until the layers are released.
    if (!layers.mask && !layers.maskTried) {
        layers.maskTried = true;
        layers.mask = TheEngineState.layerManager.CreateLayer(nullptr, 0, 0, TransitionMaskSize,
                                                              TransitionMaskSize);
        // Its colour never reaches the screen: it only marks the stencil.
        if (layers.mask)
            FillRectLayer(layers.mask, nullptr, 0x80808080);
    }
    return layers.mask;
}

void ReleaseTransitionLayers(TransitionLayers& layers) {
    LayerManager& manager = TheEngineState.layerManager;
    manager.DestroyLayer(layers.snapshot);
    manager.DestroyLayer(layers.mask);
    // The defaults drop the stale pointers and clear maskTried, so the next transition may try
    // again.
    layers = TransitionLayers();
}
