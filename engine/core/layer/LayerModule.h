#pragma once

#include "BrackwenLayer.h"
#include "modules/ModuleLoader.h"

#include <cstdint>
#include <string>

// One loaded layer module: its loader, the exports the registry keeps, and the counts of its
// layers for the debug overlay.
class LayerModule {
public:
    // Loads the module from path and looks up "Initialize", "Terminate", "GetTemplateSize"
    // and "InitTemplate"; each stays null when missing or when the module did not load.
    explicit LayerModule(const wchar_t* path);
    // Calls Terminate when the module has it, then frees the module.
    ~LayerModule();
    LayerModule(const LayerModule&) = delete;
    LayerModule& operator=(const LayerModule&) = delete;

    // Keeps a copy of the identifier; an empty or null one clears the type name.
    void SetTypeName(const wchar_t* identifier);
    // Null until the module has made a layer.
    const wchar_t* TypeName() const { return typeName_.empty() ? nullptr : typeName_.c_str(); }

    bool IsLoaded() const { return loader_.IsLoaded(); }
    HMODULE Module() const { return loader_.Module(); }
    const wchar_t* Path() const { return loader_.Path(); }
    // Looked up at every creation, so it is not kept.
    LayerModuleInstantiationLayerFunction FindInstantiationLayer() const;

    int32_t live = 0;
    int32_t total = 0;

    LayerModuleInitializeFunction initialize = nullptr;
    LayerModuleTerminateFunction terminate = nullptr;
    LayerModuleGetTemplateSizeFunction getTemplateSize = nullptr;
    LayerModuleInitTemplateFunction initTemplate = nullptr;

private:
    ModuleLoader loader_;
    std::wstring typeName_;
};
