// The layer-module exports of Pellumar.dll.
#include "ModuleManager.h"
#include "Texture.h"
#include "TextureLayer.h"

#include <cstdlib>

using pellumar::AsRecord;

extern "C" {

int32_t BRACKWEN_CALL GetTemplateSize(void) {
    return TEXTURE_LAYER_RECORD_SIZE;
}

// The texture field and the bytes at 220 stay as the caller's buffer holds them.
LayerRecord* BRACKWEN_CALL InitTemplate(LayerRecord* buffer) {
    if (buffer)
        pellumar::InitTemplate(AsRecord(buffer));
    return buffer;
}

int32_t BRACKWEN_CALL Initialize(d3d9::ID3d9Manager* manager, int32_t) {
    return pellumar::StoreManager(manager) ? 1 : 0;
}

LayerRecord* BRACKWEN_CALL InstantiationLayer(int32_t x, int32_t y, int32_t width, int32_t height) {
    LayerRecord* layer = static_cast<LayerRecord*>(std::calloc(1, TEXTURE_LAYER_RECORD_SIZE));
    if (!layer)
        return nullptr;
    pellumar::InitTemplate(AsRecord(layer));
    layer->SetPos(layer, x, y);
    layer->Create(layer, width, height);
    layer->Release = pellumar::ReleaseInstance;
    return layer;
}

void BRACKWEN_CALL Terminate(void) {}

} // extern "C"
