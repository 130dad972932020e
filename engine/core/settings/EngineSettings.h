#pragma once

#include <atomic>
#include <cstdint>

// A text setting: a buffer of 260 characters, cut at 259 on every store.
struct TextSetting {
    static constexpr size_t Capacity = 260;
    explicit TextSetting(const wchar_t* initial) { Store(initial); }
    void Store(const wchar_t* text);
    const wchar_t* Get() const { return text_; }

private:
    wchar_t text_[Capacity] = {};
};

// The settings that the host and the scripter module set through the exports.
struct EngineSettings {
    TextSetting pluginPath{L"./plugin/"};
    TextSetting layerModule{L""};
    TextSetting scripterModule{L"tovel.dll"};
    TextSetting soundModule{L"brenmar.dll"};
    std::atomic<int32_t> debugInfoX{0};
    std::atomic<int32_t> debugInfoY{0};
    std::atomic<int32_t> debugInfoWidth{400};
    std::atomic<int32_t> debugInfoHeight{200};
    std::atomic<uint32_t> debugInfoTextColor{0xFEFFFFFF};
    std::atomic<uint32_t> debugInfoBackColor{0x80808080};
};

extern EngineSettings TheEngineSettings;
