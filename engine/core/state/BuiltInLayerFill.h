#pragma once

#include <cstdint>

struct LayerRecord;

// Whether the layer is a built-in one with pixels.
bool IsBuiltInLayer(LayerRecord* layer);

// Fills pixels with one colour 0xAARRGGBB as a GDI+ fill through a built-in layer's device
// context does, without GDI+: the colour, premultiplied, over each pixel, alpha over alpha.
void FillPixelsOver(uint32_t* pixels, int32_t count, uint32_t colour);

// Whole-layer fills of one built-in layer that nobody looks at until later, kept as what they
// do to each byte value of each channel, and given to the layer at once when it is next
// looked at: the pixels are those of every fill made in turn.
class DeferredFill {
public:
    void Add(uint32_t colour);
    // Gives the fills kept so far to the layer; false when it is not a built-in layer (the
    // fills are then dropped).
    bool ApplyTo(LayerRecord* layer);
    void Drop() { count_ = 0; }
    int Count() const { return count_; }

private:
    // The map of each byte through the fills so far, blue, green, red and alpha.
    uint8_t maps_[4][256];
    uint32_t lastColour_ = 0;
    int count_ = 0;
};
