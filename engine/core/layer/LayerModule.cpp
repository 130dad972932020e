#include "layer/LayerModule.h"

#include "state/EngineModule.h"

#include <cwchar>

namespace {
// Identifiers longer than this are kept cut; one without a terminator is not read past it.
constexpr size_t MaxTypeNameLength = 1024;
} // namespace

LayerModule::LayerModule(const wchar_t* path) {
    loader_.Load(path);
    loader_.Bind(initialize, L"Initialize");
    loader_.Bind(terminate, L"Terminate");
    loader_.Bind(getTemplateSize, L"GetTemplateSize");
    loader_.Bind(initTemplate, L"InitTemplate");
}

LayerModule::~LayerModule() {
    // At process exit the module may already be detached: its code is not called then.
    if (EngineProcessExiting())
        return;
    if (terminate)
        terminate();
    typeName_.clear();
    loader_.Unload();
}

void LayerModule::SetTypeName(const wchar_t* identifier) {
    if (identifier)
        typeName_.assign(identifier, wcsnlen(identifier, MaxTypeNameLength));
    else
        typeName_.clear();
}

LayerModuleInstantiationLayerFunction LayerModule::FindInstantiationLayer() const {
    return reinterpret_cast<LayerModuleInstantiationLayerFunction>(
        loader_.GetProc(L"InstantiationLayer"));
}
