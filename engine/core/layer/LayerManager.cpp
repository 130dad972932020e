#include "layer/LayerManager.h"

#include "BrackwenError.h"
#include "BrackwenSettings.h"
#include "layer/DefaultLayer.h"
#include "layer/LayerCalls.h"
#include "modules/ModulePath.h"
#include "state/EngineModule.h"

#include <algorithm>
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
    // Retired roots go while the code that releases them is still loaded; at process exit
    // that code may already have detached.
    if (!EngineProcessExiting())
        DestroyRetiredRoots();
    // Each module is terminated and freed before the next one is terminated.
    for (std::unique_ptr<LayerModule>& module : modules_)
        module.reset();
    modules_.clear();
    index_.clear();
    live_.clear();
}

LayerModule* LayerManager::ModuleFor(const std::wstring& name) {
    const std::wstring path = MakeModulePath(name.c_str());
    std::lock_guard<std::recursive_mutex> loading(loading_);
    if (LayerModule* module = FindModule(path.c_str()))
        return module;
    auto loaded = std::make_unique<LayerModule>(path.c_str());
    if (!loaded->IsLoaded())
        return nullptr;
    LayerModule* module = loaded.get();
    {
        std::lock_guard<std::mutex> lock(lock_);
        modules_.push_back(std::move(loaded));
    }
    if (module->initialize)
        module->initialize(deviceManager_.load(), 0);
    return module;
}

LayerRecord* LayerManager::CreateLayer(const wchar_t* name, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
    LayerRecord* layer = nullptr;
    LayerModule* module = nullptr;
    try {
        const std::wstring moduleName = name ? name : GetLayerModule();
        if (moduleName.empty()) {
            layer = InstantiationDefaultLayer(x, y, width, height);
        } else {
            if (!IsPlainFileName(moduleName.c_str())) {
                ThrowErrorMessage(L"LayerManager::CreateLayer",
                                  L"レイヤーモジュール名が不正です: %s", moduleName.c_str());
                return nullptr;
            }
            module = ModuleFor(moduleName);
            if (!module)
                return nullptr;
            LayerModuleInstantiationLayerFunction create =
                EngineModuleHandle && module->Module() == EngineModuleHandle
                    ? InstantiationDefaultLayer
                    : module->FindInstantiationLayer();
            if (!create)
                return nullptr;
            layer = create(x, y, width, height);
        }
        if (!layer)
            return nullptr;
        // The layer's own identifier, asked outside the lock: it is the module's code.
        const wchar_t* typeName =
            module && !module->TypeName() ? LayerGetLayerType(layer) : nullptr;
        std::lock_guard<std::mutex> lock(lock_);
        live_.push_back({layer, module});
        try {
            index_.emplace(layer, std::prev(live_.end()));
        } catch (...) {
            live_.pop_back();
            throw;
        }
        if (module) {
            if (!module->TypeName())
                module->SetTypeName(typeName);
            ++module->live;
            ++module->total;
        } else {
            ++defaultLive_;
            ++defaultTotal_;
        }
        ++allLive_;
        ++allTotal_;
    } catch (...) {
        // Only running out of memory gets here; a layer already made is given back.
        if (layer)
            LayerRelease(layer);
        return nullptr;
    }
    return layer;
}

bool LayerManager::Unlist(LayerRecord* layer) {
    const auto found = index_.find(layer);
    if (found == index_.end())
        return false;
    if (LayerModule* module = found->second->module)
        --module->live;
    else
        --defaultLive_;
    live_.erase(found->second);
    index_.erase(found);
    --allLive_;
    return true;
}

void LayerManager::DestroyLayer(LayerRecord* layer) {
    if (!layer || !layer->Release)
        return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!Unlist(layer)) {
            const auto retired = std::find(retired_.begin(), retired_.end(), layer);
            if (retired == retired_.end())
                return;
            retired_.erase(retired);
        }
    }
    // Only the thread that took it out gets here: a layer is released once.
    layer->Release(layer);
}

void LayerManager::RetireRootLayer(LayerRecord* layer) {
    if (!layer)
        return;
    std::lock_guard<std::mutex> lock(lock_);
    if (index_.count(layer) == 0)
        return;
    try {
        retired_.push_back(layer);
    } catch (...) {
        // Without room to keep it the layer stays live: leaked until the registry ends,
        // never released under a script that may hold it.
        return;
    }
    Unlist(layer);
}

void LayerManager::DestroyRetiredRoots() {
    std::vector<LayerRecord*> retired;
    {
        std::lock_guard<std::mutex> lock(lock_);
        retired.swap(retired_);
    }
    for (LayerRecord* layer : retired)
        if (layer->Release)
            layer->Release(layer);
}

bool LayerManager::IsRetired(LayerRecord* layer) const {
    std::lock_guard<std::mutex> lock(lock_);
    return std::find(retired_.begin(), retired_.end(), layer) != retired_.end();
}

bool LayerManager::IsLive(LayerRecord* layer) const {
    std::lock_guard<std::mutex> lock(lock_);
    return index_.count(layer) != 0;
}

std::vector<LayerModule*> LayerManager::Modules() const {
    std::vector<LayerModule*> modules;
    std::lock_guard<std::mutex> lock(lock_);
    try {
        modules.reserve(modules_.size());
        for (const std::unique_ptr<LayerModule>& module : modules_)
            modules.push_back(module.get());
    } catch (...) {
        modules.clear();
    }
    return modules;
}

LayerModule* LayerManager::FindModule(const wchar_t* path) const {
    if (!path)
        return nullptr;
    std::lock_guard<std::mutex> lock(lock_);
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
    // Walks a copy, so that a layer's answer cannot disturb the walk, and sends outside the
    // lock.
    std::vector<LayerRecord*> layers;
    try {
        std::lock_guard<std::mutex> lock(lock_);
        layers.reserve(live_.size());
        for (const LiveLayer& entry : live_)
            layers.push_back(entry.layer);
    } catch (...) {
        return;
    }
    for (LayerRecord* layer : layers)
        LayerInvoke(layer, command);
}

void LayerManager::ResetLayers() {
    SendToLiveLayers(LAYER_COMMAND_RESET);
}

void LayerManager::RestoreLayers() {
    SendToLiveLayers(LAYER_COMMAND_RESTORE);
}
