#pragma once

#include "BrackwenD3d9.h"

namespace d3d9 {

// The manager every layer module receives in Initialize and may keep while it is loaded.
// It forwards to the current Direct3D frame buffer; while there is none it answers as a
// manager without a device: no formats, no record, no device, the identity transform and no
// root layer, with the same constant texts.
ID3d9Manager& LayerModulesDeviceManager();

// The Direct3D frame buffer forwards the layer modules' manager to itself while it lives.
void ForwardLayerModulesTo(ID3d9Manager* target);
// Stops forwarding when target is still the one forwarded to.
void StopForwardingTo(ID3d9Manager* target);

} // namespace d3d9
