/*
 * Draws the old scene's snapshot over the new one while a transition runs. FindTransitionEffect
 * picks an effect by type, and CurrentTransitionCanvas gathers the root layer, frame size and
 * device it draws with. The cross-fade varies the snapshot's alpha; the stencil effect keeps it
 * opaque and cuts it to a shape that depends on type and phase.
 */
#include "transition/TransitionTable.h"

#include "BrackwenD3d9.h"
#include "BrackwenLayer.h"
#include "display/DisplayState.h"
#include "framebuffer/FrameBuffer.h"
#include "layer/LayerCalls.h"
#include "state/EngineState.h"
#include "transition/StencilClip.h"
#include "transition/TransitionShape.h"

#include <algorithm>
#include <vector>

namespace {

// Stretches only the snapshotSource part of the snapshot to the full canvas size, so that
// rectangle must match what the snapshot holds.
int32_t DrawOldScene(TransitionCanvas& canvas, LayerRecord* snapshot, int32_t x, int32_t y) {
    const RECT& source = canvas.layers->snapshotSource;
    return LayerDraw(snapshot, canvas.root, x, y, canvas.width, canvas.height, source.left,
                     source.top, source.right - source.left, source.bottom - source.top);
}

void SetBlendMode(LayerRecord* layer, BlendMode mode) {
    if (layer->SetBlendMode)
        layer->SetBlendMode(layer, mode);
}

} // namespace

int32_t TransitionCrossFade(TransitionCanvas& canvas, LayerRecord* snapshot, int32_t x, int32_t y,
                            int32_t phase, int32_t) {
    if (!snapshot)
        return 1;
    SetBlendMode(snapshot, BlendAlpha);
    // Phase 0 gives 256, which would wrap to 0 in a byte and hide the old scene at the start; the
    // clamp makes it 255. Phase 128 gives 128, phase 256 gives 0.
    LayerSetAlpha(snapshot, static_cast<uint8_t>(std::clamp(256 - phase, 0, 255)));
    DrawOldScene(canvas, snapshot, x, y);
    return 0;
}

int32_t TransitionStencil(TransitionCanvas& canvas, LayerRecord* snapshot, int32_t x, int32_t y,
                          int32_t phase, int32_t type) {
    if (!snapshot)
        return 1;
    // Alpha stays on the layer between draws, so a value left by a cross-fade must be overwritten.
    LayerSetAlpha(snapshot, 255);
    if (phase >= 255)
        return 0;
    if (!canvas.device) {
        // Opaque and unscaled, so a plain copy shows the same as a blend at full alpha.
        SetBlendMode(snapshot, BlendCopy);
        DrawOldScene(canvas, snapshot, x, y);
        return 0;
    }
    std::vector<RECT> shape;
    TransitionShapeRects(type, canvas.width, canvas.height, phase, x, y, shape);
    const bool inside = TransitionKeepsInsideShape(type);
    // Strips mark 1 on a cleared 0 and the old scene goes where the stencil is not 1; bands
    // mark 0 on a cleared 1, so it goes only inside them.
    LayerRecord* mask = TransitionMaskLayer(*canvas.layers);
    StencilClip clip(inside ? 0 : 1, 1);
    clip.BeginMask(canvas.device, inside ? 1 : 0);
    // An empty shape leaves the cleared value everywhere: strips then show the whole old scene,
    // bands none of it.
    for (const RECT& r : shape)
        LayerDraw(mask, canvas.root, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0,
                  TransitionMaskSize, TransitionMaskSize);
    clip.EndMask();
    clip.BeginClip();
    DrawOldScene(canvas, snapshot, x, y);
    clip.EndClip(0);
    return 0;
}

const TransitionEffect TransitionTable[TransitionTypeCount] = {
    TransitionCrossFade, TransitionStencil, TransitionStencil, TransitionStencil, TransitionStencil,
    TransitionStencil,   TransitionStencil, TransitionStencil, TransitionStencil};

// Types -1 and 9 both give null, so test the result before calling it.
TransitionEffect FindTransitionEffect(int32_t type) {
    return type >= 0 && type < TransitionTypeCount ? TransitionTable[type] : nullptr;
}

TransitionCanvas CurrentTransitionCanvas(TransitionLayers& layers) {
    TransitionCanvas canvas;
    canvas.layers = &layers;
    canvas.root = TheDisplayState.rootLayer;
    if (const FrameBuffer* frameBuffer = TheDisplayState.frameBuffer) {
        canvas.width = frameBuffer->frameRect.right - frameBuffer->frameRect.left;
        canvas.height = frameBuffer->frameRect.bottom - frameBuffer->frameRect.top;
    }
    // The device is borrowed without a reference, so build a new canvas for each frame.
    if (d3d9::ID3d9Manager* manager = TheEngineState.layerManager.DeviceManager())
        canvas.device = manager->GetDevice();
    return canvas;
}
