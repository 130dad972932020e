// The module's entry starts COM for the loading thread and gives back only what it got: a
// thread already in another apartment keeps its own COM after the module is freed.
#include <gtest/gtest.h>
#include <objbase.h>
#include <thread>
#include <windows.h>

namespace {

// Loads and frees the module on a new thread that first entered `apartment` (or none), then
// asks that thread's COM for the same apartment again.
HRESULT AfterLoadAndFree(int apartment, bool enterFirst) {
    HRESULT again = E_FAIL;
    std::thread([&] {
        if (enterFirst)
            CoInitializeEx(nullptr, apartment);
        HMODULE module = LoadLibraryW(L"plugin\\Pellumar.dll");
        if (!module)
            return;
        FreeLibrary(module);
        again = CoInitializeEx(nullptr, apartment);
        CoUninitialize();
        if (enterFirst && SUCCEEDED(again))
            CoUninitialize();
    }).join();
    return again;
}

TEST(PellumarCom, AThreadInASingleThreadedApartmentKeepsIt) {
    // Still initialised: a second entry only counts up.
    EXPECT_EQ(S_FALSE, AfterLoadAndFree(COINIT_APARTMENTTHREADED, true));
}

TEST(PellumarCom, WhatTheModuleStartedItEndsWhenFreed) {
    EXPECT_EQ(S_OK, AfterLoadAndFree(COINIT_MULTITHREADED, false));
}

} // namespace
