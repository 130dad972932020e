/*
 * Loads a DLL, resolves its exports by wide name and nulls the pointers bound to them when it
 * goes. Load and Unload both drop a module through Release, which leaves the loader empty and
 * ready for another Load.
 */
#include "modules/ModuleLoader.h"

#include "state/EngineModule.h"

#include <algorithm>

namespace {
constexpr int MaxExportNameBytes = 32768;
}

// At process exit the module may already be detached: it is left to the system.
ModuleLoader::~ModuleLoader() {
    if (!EngineProcessExiting())
        Unload();
}

void ModuleLoader::Release() {
    // Each slot is written through here, so it must still exist; the list is then emptied, and
    // exports have to be bound again after the next Load.
    for (void** slot : boundSlots_)
        *slot = nullptr;
    boundSlots_.clear();
    FreeLibrary(module_);
    module_ = nullptr;
    path_.clear();
}

bool ModuleLoader::Load(const wchar_t* path) {
    if (module_)
        Release();
    if (!path)
        return false;
    module_ = LoadLibraryExW(path, nullptr, 0);
    if (module_ && *path)
        path_ = path;
    return module_ != nullptr;
}

void ModuleLoader::Unload() {
    if (owns_ && module_)
        Release();
}

void* ModuleLoader::GetProc(const wchar_t* name) const {
    if (!module_)
        return nullptr;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // With a length of -1 the count includes the terminator: "Save" gives 5.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0 || bytes > MaxExportNameBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string converted(static_cast<size_t>(bytes), '\0');
    if (!WideCharToMultiByte(CP_ACP, 0, name, -1, converted.data(), bytes, nullptr, nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(module_, converted.c_str()));
}

void ModuleLoader::Remember(void** slot) {
    // Binding a slot twice keeps one entry.
    if (std::find(boundSlots_.begin(), boundSlots_.end(), slot) == boundSlots_.end())
        boundSlots_.push_back(slot);
}
