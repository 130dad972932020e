#pragma once

#include "layer/LayerManager.h"
#include "pacing/FrameStatistics.h"
#include "state/DebugTextCache.h"
#include "state/DriveInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include <windows.h>

// The engine's one process-wide record: the data of the debug overlay, the frame pacer and
// the layer registry.
struct EngineState {
    static constexpr int DebugFlagCount = 7;
    static constexpr int StatusLineLength = 255;
    // Every line the overlay formats fits here, terminator included; longer ones are cut.
    static constexpr int LineLength = 256;

    // The overlay's switches, by index; index 2 is only stored.
    enum DebugFlag {
        DebugShown = 0,
        DebugStatusLine = 1,
        DebugMemory = 3,
        DebugDrives = 4,
        DebugPlugins = 5,
        DebugLayers = 6,
    };

    // One line of the overlay at its place on the overlay layer.
    struct DebugLine {
        int32_t x, y;
        wchar_t text[LineLength];
    };

    EngineState();
    // The drive records go first, then the layer registry (which terminates and unloads its
    // modules), then the rest.
    ~EngineState();
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    void UpdateMemoryStatus();
    // Index 0 to 5 of the memory table in whole MiB; 0 for any other index.
    uint32_t GetMemoryStatusMBytes(int index) const;

    // The record for a drive letter, in any case; null when there is none. The drives are
    // looked for at the first call, not at load: a drive without a medium or a network drive
    // may take long or ask the user, which must not happen under the loader lock.
    const DriveInfo* FindDriveInfo(wchar_t letter);
    bool DrivesEnumerated() const { return drivesEnumerated; }

    // What the overlay shows with the current switches, in drawing order. Rewrites the status
    // line when a rate was measured and, with the memory block on, the memory status.
    std::vector<DebugLine> ComposeDebugInfo();
    // Draws the overlay into the layer and moves the layer to its configured place. False
    // when the layer is null or the overlay is switched off (nothing is touched then), else
    // true, also when drawing failed.
    bool DrawDebugInfo(LayerRecord* overlay);

    MEMORYSTATUSEX memoryStatus = {};
    std::vector<std::unique_ptr<DriveInfo>> drives;
    LOGFONTW overlayFont = {};
    std::atomic<bool> debugFlags[DebugFlagCount] = {};
    wchar_t statusLine[StatusLineLength] = {};
    FrameStatistics frameStatistics;
    LayerManager layerManager;
    // The overlay's drawn lines, kept between frames; emptied when the overlay layer goes.
    DebugTextCache debugText;

private:
    void EnumerateDrives();

    std::once_flag drivesOnce_;
    std::atomic<bool> drivesEnumerated{false};
};

extern EngineState TheEngineState;
