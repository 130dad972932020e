// The engine library exports every function of its interface, each under its plain name.
#include "Brackwen.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <windows.h>

namespace {

constexpr DWORD InterfaceFunctions = 89;

// A module handle is the address at which the image is mapped, so the headers can be read in
// place. Offsets in them are relative to that base, which is handed back for the caller's own
// lookups.
const IMAGE_EXPORT_DIRECTORY* Exports(HMODULE module, const BYTE*& base) {
    base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero size means the image has no export table; the caller gets null.
    return entry.Size ? reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress)
                      : nullptr;
}

TEST(EngineExports, AllInterfaceFunctionsAreExportedByName) {
    // Calling one loads the library.
    WaitTransition();
    // GetModuleHandleW finds only modules that are already loaded, hence the engine call before
    // it.
    HMODULE engine = GetModuleHandleW(L"Brackwen.dll");
    ASSERT_NE(nullptr, engine);
    const BYTE* base = nullptr;
    const IMAGE_EXPORT_DIRECTORY* exports = Exports(engine, base);
    ASSERT_NE(nullptr, exports);
    EXPECT_EQ(InterfaceFunctions, exports->NumberOfFunctions);
    // Equal function and name counts leave no room for an export by ordinal alone. This one is an
    // assertion because the loop relies on the count.
    ASSERT_EQ(InterfaceFunctions, exports->NumberOfNames);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::set<std::string> found;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // The name table holds 32-bit offsets from the base, not pointers.
        const char* name = reinterpret_cast<const char*>(base + names[i]);
        // Undecorated: no stdcall suffix, and each resolves.
        EXPECT_EQ(nullptr, std::strchr(name, '@')) << name;
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(engine, name))) << name;
        found.insert(name);
    }
    for (const char* name :
         {"SetTransitionType", "GetTransitionPhase", "BeginTransition", "EndTransition",
          "WaitTransition", "InitializeDesplay", "TerminateDesplay", "GetFrameImage", "OpenStream"})
        EXPECT_EQ(1u, found.count(name)) << name;
}

} // namespace
