#include "display/EngineLayers.h"

// The record's operation table: slot 28 Draw, slot 29 Invoke, each taking the record first.
namespace {
using DrawOperation = int32_t(__cdecl*)(LayerRecord*, LayerRecord*, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, int32_t, int32_t);
using InvokeOperation = intptr_t(__cdecl*)(LayerRecord*, const wchar_t*, intptr_t, intptr_t);

template <typename Operation> Operation Slot(LayerRecord* layer, int slot) {
    return reinterpret_cast<Operation const*>(layer)[slot];
}
} // namespace

LayerRecord* CreateEngineLayer(int, int, int, int) {
    return nullptr;
}
void DestroyEngineLayer(LayerRecord*) {}
int FillEngineLayer(LayerRecord*, const RECT*, uint32_t) {
    return 0;
}

intptr_t InvokeLayer(LayerRecord* layer, const wchar_t* command, intptr_t a, intptr_t b) {
    if (!layer)
        return 0;
    const InvokeOperation invoke = Slot<InvokeOperation>(layer, 29);
    return invoke ? invoke(layer, command, a, b) : 0;
}

void DrawLayerOnto(LayerRecord* source, LayerRecord* destination, const RECT& t, const RECT& f) {
    if (!source || !destination)
        return;
    const DrawOperation draw = Slot<DrawOperation>(source, 28);
    if (draw)
        draw(source, destination, t.left, t.top, t.right, t.bottom, f.left, f.top, f.right,
             f.bottom);
}
