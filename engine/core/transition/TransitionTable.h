#pragma once

#include "transition/TransitionLayers.h"

#include <cstdint>
#include <d3d9.h>

// What an effect draws onto: the root layer of a width × height logical frame, and the
// device whose stencil cuts the shapes (null without one).
struct TransitionCanvas {
    LayerRecord* root = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    IDirect3DDevice9* device = nullptr;
    TransitionLayers* layers = nullptr;
};

// An effect draws the snapshot (the old scene) over the new one at a phase from 0 to 256,
// offset by (x, y). 0, or 1 when there is no snapshot.
using TransitionEffect = int32_t (*)(TransitionCanvas& canvas, LayerRecord* snapshot, int32_t x,
                                     int32_t y, int32_t phase, int32_t type);

// The old scene with an alpha falling from 255 to 0.
int32_t TransitionCrossFade(TransitionCanvas& canvas, LayerRecord* snapshot, int32_t x, int32_t y,
                            int32_t phase, int32_t type);
// The old scene outside the opened strips or inside the bands of the type's shape. Without a
// device there is no stencil: the old scene stays whole until the end, then the new one
// shows (a cut that keeps the transition's time).
int32_t TransitionStencil(TransitionCanvas& canvas, LayerRecord* snapshot, int32_t x, int32_t y,
                          int32_t phase, int32_t type);

constexpr int32_t TransitionTypeCount = 9;
// The effects by type: 0 cross-fade; 1 to 8 the stencil shapes.
extern const TransitionEffect TransitionTable[TransitionTypeCount];

// The effect of a type; null for a type outside the table.
TransitionEffect FindTransitionEffect(int32_t type);

// The canvas of the current frame buffer, with the device when there is one.
TransitionCanvas CurrentTransitionCanvas(TransitionLayers& layers);
