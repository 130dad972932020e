#include "layer/LayerModule.h"

LayerModule::LayerModule(const wchar_t* path) {
    loader_.Load(path);
    loader_.Bind(initialize, L"Initialize");
    loader_.Bind(terminate, L"Terminate");
    loader_.Bind(getTemplateSize, L"GetTemplateSize");
    loader_.Bind(initTemplate, L"InitTemplate");
}

LayerModule::~LayerModule() {
    if (terminate)
        terminate();
    typeName_.clear();
    loader_.Unload();
}

void LayerModule::SetTypeName(const wchar_t* identifier) {
    if (identifier)
        typeName_ = identifier;
    else
        typeName_.clear();
}

LayerModuleInstantiationLayerFunction LayerModule::FindInstantiationLayer() const {
    return reinterpret_cast<LayerModuleInstantiationLayerFunction>(
        loader_.GetProc(L"InstantiationLayer"));
}
