/*
 * Lets engine code call a layer's operations without testing the record and the slot at every call
 * site. Each helper tests the record first, then the slot, and only then calls through it, in
 * nearly every case passing the record back as the first argument. The integer getters share one
 * helper that is told which slot to use. No state is kept here and no lock is taken.
 */
#pragma once

#include "BrackwenLayer.h"

// Calls into a record's table for engine code: a null record or an empty slot gives 0, as
// every operation on a null record does.

inline intptr_t LayerInvoke(LayerRecord* layer, const wchar_t* command, intptr_t a = 0,
                            intptr_t b = 0) {
    // Zero can mean that nothing was called or that the layer answered 0; FillRectLayer treats
    // both as a command not handled.
    return layer && layer->Invoke ? layer->Invoke(layer, command, a, b) : 0;
}

// The source's own Draw does the work, so it is the source's table that is tested; the destination
// is passed on untested.
inline int32_t LayerDraw(LayerRecord* source, LayerRecord* destination, int32_t dx, int32_t dy,
                         int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    return source && source->Draw
               ? source->Draw(source, destination, dx, dy, dw, dh, sx, sy, sw, sh)
               : 0;
}

inline const wchar_t* LayerGetLayerType(LayerRecord* layer) {
    // The one slot here called without the record: its answer cannot depend on which layer was
    // asked.
    return layer && layer->GetLayerType ? layer->GetLayerType() : nullptr;
}

// The slot is a pointer to member, so one null test covers each integer getter.
inline int32_t LayerGetInt(LayerRecord* layer, LayerGetIntFunction LayerRecord::*slot) {
    return layer && layer->*slot ? (layer->*slot)(layer) : 0;
}

inline int32_t LayerGetWidth(LayerRecord* layer) {
    return LayerGetInt(layer, &LayerRecord::GetWidth);
}
inline int32_t LayerGetHeight(LayerRecord* layer) {
    return LayerGetInt(layer, &LayerRecord::GetHeight);
}
inline int32_t LayerGetPosX(LayerRecord* layer) {
    return LayerGetInt(layer, &LayerRecord::GetPosX);
}
inline int32_t LayerGetPosY(LayerRecord* layer) {
    return LayerGetInt(layer, &LayerRecord::GetPosY);
}
inline int32_t LayerGetVisible(LayerRecord* layer) {
    return LayerGetInt(layer, &LayerRecord::GetVisible);
}
inline int32_t LayerGetBlendMode(LayerRecord* layer) {
    return LayerGetInt(layer, &LayerRecord::GetBlendMode);
}

inline uint8_t LayerGetAlpha(LayerRecord* layer) {
    return layer && layer->GetAlpha ? layer->GetAlpha(layer) : 0;
}
inline void LayerSetAlpha(LayerRecord* layer, uint8_t alpha) {
    if (layer && layer->SetAlpha)
        layer->SetAlpha(layer, alpha);
}
inline void LayerSetRotation(LayerRecord* layer, float degrees) {
    if (layer && layer->SetRotation)
        layer->SetRotation(layer, degrees);
}
inline void LayerSetPivot(LayerRecord* layer, int32_t x, int32_t y) {
    if (layer && layer->SetPivot)
        layer->SetPivot(layer, x, y);
}
inline void LayerSetPos(LayerRecord* layer, int32_t x, int32_t y) {
    if (layer && layer->SetPos)
        layer->SetPos(layer, x, y);
}
// The record may be gone after this call, so the caller must not use the pointer again.
inline int32_t LayerRelease(LayerRecord* layer) {
    return layer && layer->Release ? layer->Release(layer) : 0;
}
