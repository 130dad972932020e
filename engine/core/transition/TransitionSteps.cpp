#include "transition/TransitionSteps.h"

#include "BrackwenDisplay.h"
#include "BrackwenLayer.h"
#include "display/DisplayState.h"
#include "framebuffer/FrameBuffer.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"
#include "transition/TransitionState.h"
#include "transition/TransitionTable.h"

#include <algorithm>

namespace {

// Without a device there is no back buffer to copy: the snapshot takes the root layer's
// pixels instead, made opaque as a back-buffer copy is, when both layers give their rows.
bool CopyRootPixels(LayerRecord* root, LayerRecord* snapshot) {
    if (!root || root == snapshot)
        return false;
    const auto from =
        reinterpret_cast<uint32_t* const*>(LayerInvoke(root, LAYER_COMMAND_GET_LINE_BUFFER));
    const auto to =
        reinterpret_cast<uint32_t* const*>(LayerInvoke(snapshot, LAYER_COMMAND_GET_LINE_BUFFER));
    if (!from || !to)
        return false;
    const int32_t width = std::min(LayerGetWidth(root), LayerGetWidth(snapshot));
    const int32_t height = std::min(LayerGetHeight(root), LayerGetHeight(snapshot));
    // What GDI still has queued for the root lands first.
    GdiFlush();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            to[y][x] = from[y][x] | 0xFF000000u;
    return true;
}

} // namespace

bool TransitionActive() {
    return TheTransitionState.Read().active;
}

bool TransitionSnapshotWanted() {
    const TransitionState::Frame state = TheTransitionState.Read();
    return state.active && !state.started;
}

void StepTransition(TransitionLayers& layers) {
    const TransitionState::Frame state = TheTransitionState.Advance();
    if (!state.active)
        return;
    // A frame buffer that can't be drawn on now (a device waiting for its reset) gets no
    // stencil clears or layer draws; the transition's time runs on.
    if (state.started && layers.snapshot && RenewDrawFrameBuffer()) {
        if (const TransitionEffect effect = FindTransitionEffect(state.type)) {
            TransitionCanvas canvas = CurrentTransitionCanvas(layers);
            effect(canvas, layers.snapshot, 0, 0, state.phase, state.type);
        }
    }
    if (TheTransitionState.Close())
        ReleaseTransitionLayers(layers);
}

void TakeTransitionSnapshot(TransitionLayers& layers, int32_t width, int32_t height) {
    ReleaseTransitionLayers(layers);
    LayerRecord* snapshot = TheEngineState.layerManager.CreateLayer(nullptr, 0, 0, width, height);
    if (snapshot) {
        LayerInvoke(snapshot, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceBackBufferCopy, 0);
        const TransitionCanvas canvas = CurrentTransitionCanvas(layers);
        layers.snapshotSource = {0, 0, width, height};
        if (canvas.device) {
            // The copied back buffer shows the frame in the mapped rectangle.
            if (const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer)
                layers.snapshotSource = frameBuffer->mappedRect;
        } else {
            CopyRootPixels(canvas.root, snapshot);
        }
        layers.snapshot = snapshot;
        layers.root = TheDisplayState.rootLayer;
    }
    if (!TheTransitionState.Start())
        ReleaseTransitionLayers(layers);
}
