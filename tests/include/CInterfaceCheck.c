/* The engine's interface is plain C: a module written in C includes it as it is. */
#include "Brackwen.h"
#include "BrackwenD3d9.h"

int CInterfaceCheck(void) {
    StreamHandle* stream = OpenStream(L"x", OpenRead);
    LayerRecord* layer = CreateLayer(L"", 0, 0, 1, 1);
    CloseStream(stream);
    DestroyLayer(layer);
    return sizeof(StreamHandle) == 52 && sizeof(LayerRecord) == 120 && sizeof(DeviceInfo) == 168;
}
