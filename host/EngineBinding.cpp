#include "EngineBinding.h"

#include <cstring>
#include <delayimp.h>

namespace {
const char EngineFileName[] = "Brackwen.dll";

// The engine functions this program calls, each bound at its first call.
const char* const EngineFunctions[] = {"InitializeStream",
                                       "TerminateStream",
                                       "InitializeDesplay",
                                       "TerminateDesplay",
                                       "SetEnlargeMode",
                                       "SetWindowMode",
                                       "GetWindowMode",
                                       "GetBufferingMode",
                                       "ChangeWindowMode",
                                       "SetFrameSize",
                                       "NotifyFrameBuffer",
                                       "SetScripterModule",
                                       "SetSoundModule",
                                       "SetMaxFPS",
                                       "InitializeScripter",
                                       "TerminateScripter",
                                       "MouseDown",
                                       "MouseUp",
                                       "MouseMove",
                                       "MouseWheel",
                                       "KeyDown",
                                       "KeyUp",
                                       "Exit"};
static_assert(sizeof(EngineFunctions) / sizeof(EngineFunctions[0]) == 23,
              "the program binds 23 engine functions");

HMODULE engineModule = nullptr;

// Before a lazily bound library is loaded, it is taken from the plug-in folder, relative to
// the current directory (the game folder). Null lets the platform load the plain name.
FARPROC WINAPI PluginLoadHook(unsigned notification, PDelayLoadInfo information) {
    if (notification != dliNotePreLoadLibrary || !information || !information->szDll)
        return nullptr;
    char path[260];
    if (!PluginLibraryPath(information->szDll, path))
        return nullptr;
    return reinterpret_cast<FARPROC>(LoadLibraryA(path));
}
} // namespace

// The platform's lazy-binding support calls this hook for every notification.
PfnDliHook __pfnDliNotifyHook2 = PluginLoadHook;

bool PluginLibraryPath(const char* fileName, char (&path)[260]) {
    const char folder[] = "./plugin/";
    std::memset(path, 0, sizeof(path));
    if (std::strlen(folder) + std::strlen(fileName) >= sizeof(path))
        return false;
    lstrcatA(path, folder);
    lstrcatA(path, fileName);
    return true;
}

bool CheckEngineBinding(const char*& missing, DWORD& loadError) {
    loadError = 0;
    if (!engineModule) {
        char path[260];
        if (PluginLibraryPath(EngineFileName, path))
            engineModule = LoadLibraryA(path);
        // The plug-in folder's engine is the one meant: its loader error tells why it failed
        // (a library it needs may be missing), where the plain name's would only say "absent".
        loadError = GetLastError();
        // As the lazy-binding support does when the hook gives nothing.
        if (!engineModule)
            engineModule = LoadLibraryA(EngineFileName);
    }
    if (!engineModule) {
        missing = EngineFileName;
        return false;
    }
    loadError = 0;
    for (const char* name : EngineFunctions) {
        if (!GetProcAddress(engineModule, name)) {
            missing = name;
            return false;
        }
    }
    return true;
}

EngineMessageFunction EngineMessage() {
    if (!engineModule)
        return nullptr;
    return reinterpret_cast<EngineMessageFunction>(
        reinterpret_cast<void*>(GetProcAddress(engineModule, "ThrowErrorMessage")));
}
