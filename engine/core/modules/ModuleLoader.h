#pragma once

#include <string>
#include <vector>
#include <windows.h>

// A DLL loaded by path, with export look-up by UTF-16 name.
//
// Export pointers kept by a user are bound to the loader with Bind: every bound slot is
// cleared when the module goes (Unload, the next Load, destruction), so no caller can keep
// calling into a module that is no longer there.
class ModuleLoader {
public:
    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    bool Load(const wchar_t* path);
    void Unload();
    void* GetProc(const wchar_t* name) const;

    // Looks the export up, stores it in slot (null when missing) and clears the slot again
    // when the module goes.
    template <typename Function> Function* Bind(Function*& slot, const wchar_t* name) {
        slot = reinterpret_cast<Function*>(GetProc(name));
        Remember(reinterpret_cast<void**>(&slot));
        return slot;
    }

    HMODULE Module() const { return module_; }
    bool IsLoaded() const { return module_ != nullptr; }
    // The path of the loaded module, null when none.
    const wchar_t* Path() const { return path_.empty() ? nullptr : path_.c_str(); }
    bool Owns() const { return owns_; }
    void SetOwns(bool owns) { owns_ = owns; }

private:
    void Release();
    void Remember(void** slot);

    HMODULE module_ = nullptr;
    bool owns_ = true;
    std::wstring path_;
    std::vector<void**> boundSlots_;
};
