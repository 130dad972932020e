#include "BrackwenImage.h"
#include "layer/LayerRows.h"
#include "tone/ToneShift.h"

extern "C" int32_t BRACKWEN_CALL ToneCorrectionLayer(LayerRecord* layer, float hue,
                                                     float saturation, float value) {
    if (!layer)
        return 0;
    try {
        const LayerRowLock lock(layer);
        // Rows that are not 32-bit pixels are left as they are.
        if (lock.Rows())
            ShiftTone(lock.Rows(), lock.Width(), lock.Height(), hue, saturation, value);
    } catch (...) {
        // The pass stops; a lock taken for it has been ended, so the layer stays usable.
    }
    return 0;
}
