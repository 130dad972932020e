// Pellumar.dll in a process of its own, where nothing else loads it. The module's entry
// starts COM for the loading thread and gives back only what it got: a
// thread already in another apartment keeps its own COM after the module is freed.
#include "BrackwenLayer.h"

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

TEST(PellumarCom, AThreadThatFreesWhatAnotherLoadedKeepsItsOwnCom) {
    HMODULE module = nullptr;
    std::thread([&] { module = LoadLibraryW(L"plugin\\Pellumar.dll"); }).join();
    ASSERT_NE(nullptr, module);
    HRESULT again = E_FAIL;
    std::thread([&] {
        const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        FreeLibrary(module);
        // Still initialised: only the thread that loaded the module had COM started by it.
        again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(again))
            CoUninitialize();
        if (SUCCEEDED(entered))
            CoUninitialize();
    }).join();
    EXPECT_EQ(S_FALSE, again);
}

// Loaded by someone who never handed it a manager: layers exist, and nothing draws.
TEST(PellumarWithoutManager, LayersAnswerZeroAndDrawNothing) {
    HMODULE module = LoadLibraryW(L"plugin\\Pellumar.dll");
    ASSERT_NE(nullptr, module);
    const auto instantiate = reinterpret_cast<LayerModuleInstantiationLayerFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "InstantiationLayer")));
    ASSERT_NE(nullptr, instantiate);
    LayerRecord* layer = instantiate(0, 0, 16, 16);
    LayerRecord* other = instantiate(0, 0, 16, 16);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(0, layer->GetWidth(layer));
    EXPECT_EQ(0, layer->Draw(layer, other, 0, 0, 16, 16, 0, 0, 16, 16));
    EXPECT_EQ(0, layer->Invoke(layer, LAYER_COMMAND_LOCK, 0, 0));
    EXPECT_EQ(0, layer->Invoke(layer, LAYER_COMMAND_GET_DC, 0, 0));
    EXPECT_EQ(0, layer->Invoke(layer, LAYER_COMMAND_FILL_RECT, 0, 0));
    EXPECT_EQ(1, layer->Release(layer));
    EXPECT_EQ(1, other->Release(other));
    FreeLibrary(module);
}

} // namespace
