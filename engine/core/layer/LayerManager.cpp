#include "layer/LayerManager.h"

#include "BrackwenError.h"
#include "BrackwenSettings.h"
#include "layer/DefaultLayer.h"
#include "layer/LayerCalls.h"
#include "modules/ModulePath.h"
#include "state/EngineModule.h"

#include <cwchar>
#include <new>
#include <string>

namespace {

// Identifiers and paths are compared over at most this many characters.
constexpr size_t MaxCompared = 1024;

// A module name is a file name in the plug-in folder: anything that could lead the path
// elsewhere is refused.
bool IsPlainFileName(const wchar_t* name) {
    return std::wcspbrk(name, L"/\\:") == nullptr;
}

} // namespace

LayerManager::LayerManager() = default;

LayerManager::~LayerManager() {
    // Each module is terminated and freed before the next one is terminated.
    for (std::unique_ptr<LayerModule>& module : modules_)
        module.reset();
    modules_.clear();
    index_.clear();
    live_.clear();
}

LayerRecord* LayerManager::CreateLayer(const wchar_t* name, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
    LayerRecord* layer = nullptr;
    int32_t* live = nullptr;
    try {
        const std::wstring moduleName = name ? name : GetLayerModule();
        if (moduleName.empty()) {
            layer = InstantiationDefaultLayer(x, y, width, height);
            if (!layer)
                return nullptr;
            live = &defaultLive_;
            ++defaultLive_;
            ++defaultTotal_;
        } else {
            if (!IsPlainFileName(moduleName.c_str())) {
                ThrowErrorMessage(L"LayerManager::CreateLayer",
                                  L"レイヤーモジュール名が不正です: %s", moduleName.c_str());
                return nullptr;
            }
            const std::wstring path = MakeModulePath(moduleName.c_str());
            LayerModule* module = FindModule(path.c_str());
            if (!module) {
                auto loaded = std::make_unique<LayerModule>(path.c_str());
                if (!loaded->IsLoaded())
                    return nullptr;
                modules_.push_back(std::move(loaded));
                module = modules_.back().get();
                if (module->initialize)
                    module->initialize(deviceManager_, 0);
            }
            LayerModuleInstantiationLayerFunction create =
                EngineModuleHandle && module->Module() == EngineModuleHandle
                    ? InstantiationDefaultLayer
                    : module->FindInstantiationLayer();
            if (!create)
                return nullptr;
            layer = create(x, y, width, height);
            if (!layer)
                return nullptr;
            if (!module->TypeName())
                module->SetTypeName(LayerGetLayerType(layer));
            live = &module->live;
            ++module->live;
            ++module->total;
        }
        live_.push_back({layer, live});
        try {
            index_.emplace(layer, std::prev(live_.end()));
        } catch (...) {
            live_.pop_back();
            throw;
        }
    } catch (...) {
        // Only running out of memory gets here; a layer already made is given back.
        if (layer) {
            --*live;
            LayerRelease(layer);
        }
        return nullptr;
    }
    ++allLive_;
    ++allTotal_;
    return layer;
}

void LayerManager::DestroyLayer(LayerRecord* layer) {
    if (!layer || !layer->Release)
        return;
    const auto found = index_.find(layer);
    if (found == index_.end())
        return;
    --*found->second->live;
    live_.erase(found->second);
    index_.erase(found);
    --allLive_;
    layer->Release(layer);
}

LayerModule* LayerManager::FindModule(const wchar_t* path) const {
    if (!path)
        return nullptr;
    for (const std::unique_ptr<LayerModule>& module : modules_) {
        if (module->IsLoaded() && module->Path() &&
            std::wcsncmp(module->Path(), path, MaxCompared) == 0)
            return module.get();
    }
    return nullptr;
}

LayerModule* LayerManager::CurrentTemplateModule() const {
    try {
        const wchar_t* name = GetLayerModule();
        if (!name || !*name)
            return nullptr;
        LayerModule* module = FindModule(MakeModulePath(name).c_str());
        if (module && EngineModuleHandle && module->Module() == EngineModuleHandle)
            return nullptr;
        return module;
    } catch (...) {
        return nullptr;
    }
}

int32_t LayerManager::GetTemplateSize() const {
    const LayerModule* module = CurrentTemplateModule();
    if (!module)
        return DEFAULT_LAYER_RECORD_SIZE;
    return module->getTemplateSize ? module->getTemplateSize() : 0;
}

void LayerManager::GetTemplate(LayerRecord* buffer) const {
    if (!buffer)
        return;
    const LayerModule* module = CurrentTemplateModule();
    if (!module)
        InitDefaultTemplate(buffer);
    else if (module->initTemplate)
        module->initTemplate(buffer);
}

void LayerManager::SendToLiveLayers(const wchar_t* command) {
    // Walks a copy, so that a layer's answer cannot disturb the walk.
    std::vector<LayerRecord*> layers;
    try {
        layers.reserve(live_.size());
    } catch (...) {
        return;
    }
    for (const LiveLayer& entry : live_)
        layers.push_back(entry.layer);
    for (LayerRecord* layer : layers)
        LayerInvoke(layer, command);
}

void LayerManager::ResetLayers() {
    SendToLiveLayers(LAYER_COMMAND_RESET);
}

void LayerManager::RestoreLayers() {
    SendToLiveLayers(LAYER_COMMAND_RESTORE);
}
