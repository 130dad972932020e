#pragma once

#include <windows.h>

struct LayerRecord;

// The mask layer's side in pixels.
constexpr int TransitionMaskSize = 32;

// The layers of the running transition, local to one run of the frame loop: the starting
// picture and the mask that marks stencil shapes, made once per transition.
struct TransitionLayers {
    LayerRecord* snapshot = nullptr;
    // The part of the snapshot that shows the frame.
    RECT snapshotSource = {0, 0, 0, 0};
    LayerRecord* mask = nullptr;
    // The root layer of the frame buffer the layers were made on. A frame buffer made again
    // meanwhile (from inside UpdateFrame) has a new root; the layers of the old one draw
    // nothing on it and hold the old device, so the frame loop gives them back.
    LayerRecord* root = nullptr;
    // Whether this transition tried to make its mask: a failure is not repeated every frame.
    bool maskTried = false;
};

// The mask layer, made at the first call of a transition; null when it cannot be made.
LayerRecord* TransitionMaskLayer(TransitionLayers& layers);
// Destroys what there is and forgets it.
void ReleaseTransitionLayers(TransitionLayers& layers);
