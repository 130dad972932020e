/*
 * Lays out a text layer as one allocation of header, base record and extension, and finds each
 * part from the record pointer alone. The functions here taking a record, other than
 * FreeTextLayerBlock on null, need one that AllocateTextLayerBlock returned, since they step back
 * to the header unchecked.
 */
#include "TextLayerBlock.h"

#include <cstdlib>

namespace {

// The alignment makes the header's size a multiple of 8, so the record behind it starts on an
// 8-byte boundary.
struct alignas(8) BlockHeader {
    int32_t baseSize;
    HDC glyphDc;
    bool premultiplied;
    TextLayerLock lock;
};

constexpr int32_t MaxBaseSize = 1 << 20;

BlockHeader* HeaderOf(LayerRecord* record) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(record) - sizeof(BlockHeader));
}

} // namespace

bool IsUsableBaseSize(int32_t baseSize) {
    return baseSize >= static_cast<int32_t>(sizeof(LayerRecord)) && baseSize <= MaxBaseSize;
}

LayerRecord* AllocateTextLayerBlock(int32_t baseSize) {
    if (!IsUsableBaseSize(baseSize))
        return nullptr;
    // The zero fill matters: it means no DC, no open lock and null pointers throughout the
    // extension.
    void* memory = std::calloc(1, sizeof(BlockHeader) + static_cast<size_t>(baseSize) +
                                      sizeof(TextLayerExtension));
    if (!memory)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(memory);
    header->baseSize = baseSize;
    return reinterpret_cast<LayerRecord*>(header + 1);
}

void FreeTextLayerBlock(LayerRecord* record) {
    if (!record)
        return;
    BlockHeader* header = HeaderOf(record);
    // The handle is stored in the block, so the DC is deleted before the memory goes.
    if (header->glyphDc)
        DeleteDC(header->glyphDc);
    std::free(header);
}

HDC TextLayerGlyphDc(LayerRecord* record) {
    BlockHeader* header = HeaderOf(record);
    if (!header->glyphDc)
        header->glyphDc = CreateCompatibleDC(nullptr);
    return header->glyphDc;
}

TextLayerLock& TextLayerLockOf(LayerRecord* record) {
    return HeaderOf(record)->lock;
}

void SetTextLayerPremultiplied(LayerRecord* record, bool premultiplied) {
    HeaderOf(record)->premultiplied = premultiplied;
}

bool TextLayerIsPremultiplied(LayerRecord* record) {
    return HeaderOf(record)->premultiplied;
}

TextLayerExtension* TextLayerExtensionOf(LayerRecord* record) {
    return reinterpret_cast<TextLayerExtension*>(reinterpret_cast<char*>(record) +
                                                 HeaderOf(record)->baseSize);
}
