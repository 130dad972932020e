// The texture layer's table: properties, names, creation and release.
#include "Texture.h"
#include "TextureLayer.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace pellumar {
namespace {

// Room for 259 characters and the terminator; SetName cuts longer names.
constexpr size_t NameBuffer = 260;

int32_t BRACKWEN_CALL Reserved0(LayerRecord*) {
    return 0;
}

// Frees the contents when the count reaches 0; the record stays its owner's.
int32_t BRACKWEN_CALL ReleaseTemplate(LayerRecord* layer) {
    TextureLayerRecord* record = AsRecord(layer);
    // A result of 1 means that this call took the count to 0 and freed the contents, and
    // ReleaseInstance relies on it. A further call moves the count to -1 and frees nothing twice.
    if (!record || --record->referenceCount != 0)
        return 0;
    delete[] record->name;
    record->name = nullptr;
    DropTexture(record);
    return 1;
}

void BRACKWEN_CALL SetName(LayerRecord* layer, const wchar_t* name) {
    TextureLayerRecord* record = AsRecord(layer);
    if (!record || !name)
        return;
    // The copy is made before the old name is freed. A failed allocation thus keeps the old name,
    // and a caller may pass in the pointer it got from GetName.
    wchar_t* copy = new (std::nothrow) wchar_t[NameBuffer];
    if (!copy)
        return;
    std::wcsncpy(copy, name, NameBuffer - 1);
    // wcsncpy writes no terminator when the name fills all 259 characters, so it is set by hand.
    copy[NameBuffer - 1] = L'\0';
    delete[] record->name;
    record->name = copy;
}

const wchar_t* BRACKWEN_CALL GetName(LayerRecord* layer) {
    // The string still belongs to the record: the pointer is good until the next SetName or the
    // final release.
    return layer ? AsRecord(layer)->name : nullptr;
}

const wchar_t* BRACKWEN_CALL GetLayerType() {
    return LAYER_TYPE_TEXTURE;
}

void BRACKWEN_CALL SetMaskLayer(LayerRecord* layer, LayerRecord* mask) {
    // Only the pointer is kept. The release of this layer does not touch the mask, so whoever set
    // it must keep it alive while it is in use.
    if (layer)
        AsRecord(layer)->maskLayer = mask;
}

LayerRecord* BRACKWEN_CALL GetMaskLayer(LayerRecord* layer) {
    return layer ? AsRecord(layer)->maskLayer : nullptr;
}

void BRACKWEN_CALL SetPos(LayerRecord* layer, int32_t x, int32_t y) {
    if (layer) {
        AsRecord(layer)->x = x;
        AsRecord(layer)->y = y;
    }
}

int32_t BRACKWEN_CALL GetPosX(LayerRecord* layer) {
    return layer ? AsRecord(layer)->x : 0;
}

int32_t BRACKWEN_CALL GetPosY(LayerRecord* layer) {
    return layer ? AsRecord(layer)->y : 0;
}

void BRACKWEN_CALL SetPivot(LayerRecord* layer, int32_t x, int32_t y) {
    if (layer) {
        // Measured from the top left corner of the drawn rectangle, as DrawQuad adds it to the
        // destination position. SetImage overwrites it with the centre of the new picture.
        AsRecord(layer)->pivotX = x;
        AsRecord(layer)->pivotY = y;
    }
}

int32_t BRACKWEN_CALL GetPivotX(LayerRecord* layer) {
    return layer ? AsRecord(layer)->pivotX : 0;
}

int32_t BRACKWEN_CALL GetPivotY(LayerRecord* layer) {
    return layer ? AsRecord(layer)->pivotY : 0;
}

void BRACKWEN_CALL SetRotation(LayerRecord* layer, float degrees) {
    // Kept in degrees and turned into radians only when the quad is drawn; the GDI path does not
    // rotate.
    if (layer)
        AsRecord(layer)->rotation = degrees;
}

float BRACKWEN_CALL GetRotation(LayerRecord* layer) {
    return layer ? AsRecord(layer)->rotation : 0.0f;
}

void BRACKWEN_CALL Create(LayerRecord* layer, int32_t width, int32_t height) {
    TextureLayerRecord* record = AsRecord(layer);
    if (!record)
        return;
    d3d9::Texture* texture = new (std::nothrow) d3d9::Texture;
    if (texture)
        texture->Create(width, height, FormatClassQuality);
    // The old texture goes in either case. If the allocation failed, a null texture is installed
    // and the layer has a size of 0 x 0.
    InstallTexture(record, texture);
}

int32_t BRACKWEN_CALL GetWidth(LayerRecord* layer) {
    TextureLayerRecord* record = AsRecord(layer);
    // The size comes from the texture itself and not from the record's copy, so a layer without a
    // texture reports 0.
    return record && record->texture ? static_cast<int32_t>(record->texture->GetWidth()) : 0;
}

int32_t BRACKWEN_CALL GetHeight(LayerRecord* layer) {
    TextureLayerRecord* record = AsRecord(layer);
    return record && record->texture ? static_cast<int32_t>(record->texture->GetHeight()) : 0;
}

void BRACKWEN_CALL SetVisible(LayerRecord* layer, int32_t visible) {
    if (layer)
        AsRecord(layer)->visible = visible;
}

int32_t BRACKWEN_CALL GetVisible(LayerRecord* layer) {
    return layer ? AsRecord(layer)->visible : 0;
}

void BRACKWEN_CALL SetAlpha(LayerRecord* layer, uint8_t alpha) {
    // At 0 the GDI path returns early without drawing; on the root layer the value becomes the
    // alpha of the quad's vertices.
    if (layer)
        AsRecord(layer)->alpha = alpha;
}

uint8_t BRACKWEN_CALL GetAlpha(LayerRecord* layer) {
    return layer ? AsRecord(layer)->alpha : 0;
}

void BRACKWEN_CALL SetBlendMode(LayerRecord* layer, int32_t mode) {
    if (layer)
        AsRecord(layer)->blendMode = mode;
}

int32_t BRACKWEN_CALL GetBlendMode(LayerRecord* layer) {
    return layer ? AsRecord(layer)->blendMode : 0;
}

void BRACKWEN_CALL SetColor(LayerRecord* layer, uint32_t color) {
    // Only the low 24 bits tint the quad, as DrawQuad puts the layer's alpha in the top byte.
    if (layer)
        AsRecord(layer)->color = color;
}

uint32_t BRACKWEN_CALL GetColor(LayerRecord* layer) {
    return layer ? AsRecord(layer)->color : 0;
}

} // namespace

void InitTemplate(TextureLayerRecord* record) {
    LayerRecord& table = record->table;
    table.Reserved0 = Reserved0;
    // This release leaves the record's memory alone, which suits a template that was not allocated
    // as an instance.
    table.Release = ReleaseTemplate;
    table.SetName = SetName;
    table.GetName = GetName;
    table.GetLayerType = GetLayerType;
    table.SetMaskLayer = SetMaskLayer;
    table.GetMaskLayer = GetMaskLayer;
    table.SetPos = SetPos;
    table.GetPosX = GetPosX;
    table.GetPosY = GetPosY;
    table.SetPivot = SetPivot;
    table.GetPivotX = GetPivotX;
    table.GetPivotY = GetPivotY;
    table.SetRotation = SetRotation;
    table.GetRotation = GetRotation;
    table.Create = Create;
    table.GetWidth = GetWidth;
    table.GetHeight = GetHeight;
    table.SetVisible = SetVisible;
    table.GetVisible = GetVisible;
    table.SetAlpha = SetAlpha;
    table.GetAlpha = GetAlpha;
    table.SetBlendMode = SetBlendMode;
    table.GetBlendMode = GetBlendMode;
    table.SetColor = SetColor;
    table.GetColor = GetColor;
    table.Draw = Draw;
    table.Invoke = Invoke;
    record->name = nullptr;
    // The record starts with one reference, so a single Release without further references frees
    // the contents.
    record->referenceCount = 1;
    record->reserved128 = 0;
    record->maskLayer = nullptr;
    record->x = record->y = 0;
    record->pivotX = record->pivotY = 0;
    record->reserved152[0] = record->reserved152[1] = 0;
    record->width = record->height = 0;
    // With these defaults a new layer is visible, opaque and blended by the alpha of its pixels.
    record->blendMode = BlendAlpha;
    record->visible = 1;
    record->reserved176 = 0;
    record->alpha = 255;
    std::memset(record->reserved181, 0, sizeof record->reserved181);
    record->rotation = 0.0f;
    // White is neutral when multiplied with the texture, so an untouched layer shows its own
    // colours.
    record->color = 0xFFFFFFFFu;
    record->reserved192[0] = record->reserved192[1] = 0;
    record->lockBits = nullptr;
    record->lockWidth = record->lockHeight = 0;
    record->lockFormat = 0;
    record->lockPitch = 0;
    record->rowTable = nullptr;
}

int32_t BRACKWEN_CALL ReleaseInstance(LayerRecord* layer) {
    // The record may be freed only after the last reference is gone; before that its other holders
    // still use it.
    if (!ReleaseTemplate(layer))
        return 0;
    // The record has to come from malloc or calloc to match this call; one made with new must not
    // use this release.
    std::free(layer);
    return 1;
}

bool HasTextureLayout(const LayerRecord* layer) {
    // The functions compared have internal linkage, so their addresses mark a table filled by
    // InitTemplate. Layers that replace other entries, such as Draw, still pass, while replacing
    // one of these three makes a layer count as foreign.
    return layer && layer->GetPosX == GetPosX && layer->GetWidth == GetWidth &&
           layer->Create == Create;
}

void EndLock(TextureLayerRecord* record) {
    // Deleting a null table does nothing, so this may be called when no lock is open, as
    // DropTexture does on every texture change.
    delete[] record->rowTable;
    record->rowTable = nullptr;
    record->lockWidth = record->lockHeight = 0;
    if (record->texture)
        record->texture->UnlockRect();
}

void DropTexture(TextureLayerRecord* record) {
    // Unlocked before it goes, and the row table with it, so nothing points into it.
    EndLock(record);
    delete record->texture;
    record->texture = nullptr;
}

void InstallTexture(TextureLayerRecord* record, d3d9::Texture* texture) {
    // The record takes ownership of the texture and deletes the one before it. Passing the texture
    // that is already installed would delete it here and leave the record with a dangling pointer.
    DropTexture(record);
    record->texture = texture;
    // Taken after the switch, so the record's size matches the new texture; a null one gives 0 x
    // 0.
    record->width = texture ? static_cast<int32_t>(texture->GetWidth()) : 0;
    record->height = texture ? static_cast<int32_t>(texture->GetHeight()) : 0;
}

} // namespace pellumar
