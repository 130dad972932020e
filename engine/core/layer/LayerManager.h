#pragma once

#include "BrackwenLayer.h"
#include "direct3d/LayerDeviceManager.h"
#include "layer/LayerModule.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

// The registry of layer modules and live layers. Every layer of the process is created and
// destroyed here. It has no lock of its own: callers that may run while the frame thread
// draws hold RootLayerLock.
class LayerManager {
public:
    LayerManager();
    // Terminates and frees every module in load order; live layers are not released.
    ~LayerManager();
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;

    // name: null for the current layer module, "" for the built-in layer, else a module
    // file name without ".dll" in the plug-in folder. Null when no layer was made.
    LayerRecord* CreateLayer(const wchar_t* name, int32_t x, int32_t y, int32_t width,
                             int32_t height);
    // Takes a live layer out of the registry and releases it; anything that is not a live
    // layer (null, destroyed before, never created here) is left alone.
    void DestroyLayer(LayerRecord* layer);

    // The loaded module whose path equals path, case-sensitively; null when none.
    LayerModule* FindModule(const wchar_t* path) const;

    // Size and template of the current layer module when it is loaded, else of the
    // built-in layer. Nothing is loaded here.
    int32_t GetTemplateSize() const;
    void GetTemplate(LayerRecord* buffer) const;

    // "Reset" / "Restore" to every live layer, oldest first, around a device reset.
    void ResetLayers();
    void RestoreLayers();

    // The device manager handed to Initialize of modules loaded from now on: the one that
    // forwards to the Direct3D frame buffer while there is one.
    void SetDeviceManager(d3d9::ID3d9Manager* manager) { deviceManager_ = manager; }
    d3d9::ID3d9Manager* DeviceManager() const { return deviceManager_; }

    bool IsLive(LayerRecord* layer) const { return index_.count(layer) != 0; }
    // Loaded modules in load order, for the debug overlay.
    const std::vector<std::unique_ptr<LayerModule>>& Modules() const { return modules_; }
    int32_t DefaultLive() const { return defaultLive_; }
    int32_t DefaultTotal() const { return defaultTotal_; }
    int32_t AllLive() const { return allLive_; }
    int32_t AllTotal() const { return allTotal_; }

private:
    struct LiveLayer {
        LayerRecord* layer;
        // The counter the layer went up under, so it comes down under the same one.
        int32_t* live;
    };

    // The current layer module when it is loaded and not the engine library itself.
    LayerModule* CurrentTemplateModule() const;
    void SendToLiveLayers(const wchar_t* command);

    std::list<LiveLayer> live_;
    std::unordered_map<LayerRecord*, std::list<LiveLayer>::iterator> index_;
    std::vector<std::unique_ptr<LayerModule>> modules_;
    d3d9::ID3d9Manager* deviceManager_ = &d3d9::LayerModulesDeviceManager();
    int32_t defaultLive_ = 0;
    int32_t defaultTotal_ = 0;
    int32_t allLive_ = 0;
    int32_t allTotal_ = 0;
};
