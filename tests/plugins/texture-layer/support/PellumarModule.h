// Pellumar.dll from the plug-in folder, its exports, and its Initialize with the test's
// manager (once per process, before anything else reaches the module).
#pragma once

#include "BrackwenLayer.h"
#include "TestDevice.h"
#include "TextureLayerRecord.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace texturetest {

struct PellumarExports {
    HMODULE module = nullptr;
    LayerModuleGetTemplateSizeFunction getTemplateSize = nullptr;
    LayerModuleInitTemplateFunction initTemplate = nullptr;
    LayerModuleInitializeFunction initialize = nullptr;
    LayerModuleInstantiationLayerFunction instantiationLayer = nullptr;
    LayerModuleTerminateFunction terminate = nullptr;
    // Stays -1 until Initialize has been called, which is distinct from the 1 that
    // PellumarTest::SetUp demands.
    int32_t firstInitialize = -1;
};

// The first call that loads the module fills the static record, and later calls return it as it
// is. A failed load leaves module null, so the next call tries again.
inline PellumarExports& Pellumar() {
    static PellumarExports exports;
    if (exports.module)
        return exports;
    exports.module = LoadLibraryW(L"plugin\\Pellumar.dll");
    if (!exports.module)
        return exports;
    // By ordinal: the module's interface fixes them.
    auto find = [](int ordinal) {
        // GetProcAddress takes a pointer whose value fits in the low 16 bits as an ordinal, so the
        // number itself is passed in place of a name. An ordinal that is not exported gives null,
        // and the field it fills stays null.
        return reinterpret_cast<void*>(GetProcAddress(
            exports.module, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(ordinal))));
    };
    exports.getTemplateSize = reinterpret_cast<LayerModuleGetTemplateSizeFunction>(find(1));
    exports.initTemplate = reinterpret_cast<LayerModuleInitTemplateFunction>(find(2));
    exports.initialize = reinterpret_cast<LayerModuleInitializeFunction>(find(3));
    exports.instantiationLayer = reinterpret_cast<LayerModuleInstantiationLayerFunction>(find(4));
    exports.terminate = reinterpret_cast<LayerModuleTerminateFunction>(find(5));
    // The result is only stored here, so that a failure shows up as a failed assertion in SetUp.
    // The module gets the manager's address, which stays valid because Manager() never deletes its
    // object.
    if (exports.initialize)
        exports.firstInitialize = exports.initialize(&Manager(), 0);
    return exports;
}

// A layer of the module, released at the end of the scope.
class TextureLayer {
public:
    // The creation function is called without a check, so the module must have loaded. In a
    // PellumarTest, SetUp has asserted that before the body runs.
    TextureLayer(int x, int y, int w, int h) : layer_(Pellumar().instantiationLayer(x, y, w, h)) {}
    ~TextureLayer() {
        if (layer_)
            layer_->Release(layer_);
    }
    TextureLayer(const TextureLayer&) = delete;
    TextureLayer& operator=(const TextureLayer&) = delete;

    LayerRecord* operator->() const { return layer_; }
    LayerRecord* Get() const { return layer_; }
    TextureLayerRecord* Record() const { return reinterpret_cast<TextureLayerRecord*>(layer_); }
    intptr_t Invoke(const wchar_t* command, intptr_t a = 0, intptr_t b = 0) const {
        return layer_->Invoke(layer_, command, a, b);
    }
    // Every allocated pixel of the texture set to colour, through the module's lock.
    void Paint(uint32_t (*colour)(int x, int y)) const {
        int32_t pitch = 0;
        // A failed lock leaves Paint at once, but ASSERT returns from this function only: the
        // calling test goes on with the failure recorded.
        ASSERT_NE(0, Invoke(LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch)));
        int32_t w = 0, h = 0;
        Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
               reinterpret_cast<intptr_t>(&h));
        // The line buffer is a table of row pointers, so pixels are reached as rows[y][x] and the
        // pitch is not needed.
        auto rows = reinterpret_cast<uint32_t**>(Invoke(LAYER_COMMAND_GET_LINE_BUFFER));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = colour(x, y);
        Invoke(LAYER_COMMAND_UNLOCK);
    }
    uint32_t Pixel(int x, int y) const {
        Invoke(LAYER_COMMAND_LOCK);
        auto rows = reinterpret_cast<uint32_t**>(Invoke(LAYER_COMMAND_GET_LINE_BUFFER));
        // Copied out while the lock is still held. A missing line buffer gives 0, so 0 does not
        // prove a transparent black pixel, and x and y are not checked against the texture's size.
        const uint32_t pixel = rows ? rows[y][x] : 0;
        Invoke(LAYER_COMMAND_UNLOCK);
        return pixel;
    }

private:
    LayerRecord* layer_;
};

// Every test starts from the manager's defaults.
class PellumarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fatal assertions, so the test body is skipped when the module did not load or refused
        // its Initialize. The first call to Pellumar() in the process does both; later tests only
        // read the stored results.
        ASSERT_NE(nullptr, Pellumar().module);
        ASSERT_EQ(1, Pellumar().firstInitialize);
        Manager().Restore();
    }
    void TearDown() override { Manager().Restore(); }
};

} // namespace texturetest
