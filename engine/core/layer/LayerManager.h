#pragma once

#include "BrackwenLayer.h"
#include "direct3d/LayerDeviceManager.h"
#include "layer/LayerModule.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The registry of layer modules and live layers. Every layer of the process is created and
// destroyed here, on the frame thread and on the program's thread alike: its lists are
// guarded by a lock of its own, which is never held while a module's code runs (a module may
// take RootLayerLock or its device's lock there). Loading a module and its Initialize are
// serialised apart, so that each module is initialised once.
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
    // Takes a live or retired layer out of the registry and releases it; anything else
    // (null, destroyed before, never created here) is left alone.
    void DestroyLayer(LayerRecord* layer);

    // A frame buffer that goes hands its root layer here instead of destroying it: the
    // scripter module got it in Initialize and may still hold it. The layer leaves the live
    // list and its counters (no "Reset"/"Restore" reaches it, the debug overlay no longer
    // counts it) but is not released until DestroyRetiredRoots or the registry's end.
    // Anything that is not a live layer is left alone.
    void RetireRootLayer(LayerRecord* layer);
    // Releases every retired root; called when no scripter module can hold one any more.
    void DestroyRetiredRoots();
    bool IsRetired(LayerRecord* layer) const;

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

    bool IsLive(LayerRecord* layer) const;
    // The loaded modules in load order, for the debug overlay: they stay until the registry
    // goes, so the pointers stay valid while modules are loaded meanwhile.
    std::vector<LayerModule*> Modules() const;
    int32_t DefaultLive() const { return defaultLive_; }
    int32_t DefaultTotal() const { return defaultTotal_; }
    int32_t AllLive() const { return allLive_; }
    int32_t AllTotal() const { return allTotal_; }

private:
    struct LiveLayer {
        LayerRecord* layer;
        // The module the layer was counted under (null: the built-in counters), so it is
        // counted down under the same one.
        LayerModule* module;
    };

    // The current layer module when it is loaded and not the engine library itself.
    LayerModule* CurrentTemplateModule() const;
    // The module of a name, loaded and initialised on first use; null when it cannot load.
    LayerModule* ModuleFor(const std::wstring& name);
    // Takes a layer out of the live list (and its counters); false when it was not there.
    bool Unlist(LayerRecord* layer);
    void SendToLiveLayers(const wchar_t* command);

    // Guards the lists, the module sequence and the counters.
    mutable std::mutex lock_;
    // Held while a module is looked for, loaded and initialised.
    std::recursive_mutex loading_;
    std::list<LiveLayer> live_;
    std::unordered_map<LayerRecord*, std::list<LiveLayer>::iterator> index_;
    std::vector<LayerRecord*> retired_;
    std::vector<std::unique_ptr<LayerModule>> modules_;
    std::atomic<d3d9::ID3d9Manager*> deviceManager_{&d3d9::LayerModulesDeviceManager()};
    std::atomic<int32_t> defaultLive_{0};
    std::atomic<int32_t> defaultTotal_{0};
    std::atomic<int32_t> allLive_{0};
    std::atomic<int32_t> allTotal_{0};
};
