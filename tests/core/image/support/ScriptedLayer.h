// A layer record whose answers a test sets, and which records the commands it receives.
#pragma once

#include "BrackwenLayer.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// The record comes first, so the table's address is the layer's.
struct ScriptedLayer {
    LayerRecord table;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t*> rows;

    // What the layer answers.
    bool answersLock = true;
    bool givesRows = true;
    bool throwsOnRows = false;
    intptr_t setImageResult = 0;
    intptr_t movieResult = 0;
    // A lock the script already holds, as "GetLockSize" reports it (0 by 0: none).
    int32_t openLockWidth = 0;
    int32_t openLockHeight = 0;
    // The pixel format "GetLineBuffer" reports through its second out-argument; 0 leaves it.
    int32_t rowFormat = 0;
    // Filled into the layer by "SetSurfaceType" 4, as a texture layer copies the back buffer.
    uint32_t backBufferColour = 0;

    // Commands that change the layer; "GetLockSize" only asks and is counted apart.
    std::vector<std::wstring> commands;
    int lockSizeQueries = 0;
    std::vector<intptr_t> secondArguments;
    int creates = 0;

    ScriptedLayer(int32_t w, int32_t h) {
        std::memset(&table, 0, sizeof table);
        table.GetWidth = [](LayerRecord* l) { return Of(l)->width; };
        table.GetHeight = [](LayerRecord* l) { return Of(l)->height; };
        table.Create = [](LayerRecord* l, int32_t w, int32_t h) {
            Of(l)->Resize(w, h);
            ++Of(l)->creates;
        };
        table.Invoke = &Invoke;
        Resize(w, h);
    }

    LayerRecord* Record() { return &table; }

    void Resize(int32_t w, int32_t h) {
        width = w;
        height = h;
        const size_t count = w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
        pixels.assign(count, 0);
        rows.clear();
        for (int32_t y = 0; count && y < h; ++y)
            rows.push_back(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w));
    }
    uint32_t& At(int x, int y) { return rows[static_cast<size_t>(y)][x]; }

    int Count(const wchar_t* command) const {
        int n = 0;
        for (const auto& c : commands)
            n += c == command;
        return n;
    }

private:
    static ScriptedLayer* Of(LayerRecord* l) { return reinterpret_cast<ScriptedLayer*>(l); }

    static intptr_t BRACKWEN_CALL Invoke(LayerRecord* l, const wchar_t* command, intptr_t a,
                                         intptr_t b) {
        ScriptedLayer* self = Of(l);
        const std::wstring name = command;
        if (name == LAYER_COMMAND_GET_LOCK_SIZE) {
            ++self->lockSizeQueries;
            if (!self->openLockWidth || !self->openLockHeight)
                return 0;
            *reinterpret_cast<int32_t*>(a) = self->openLockWidth;
            *reinterpret_cast<int32_t*>(b) = self->openLockHeight;
            return 1;
        }
        self->commands.push_back(name);
        self->secondArguments.push_back(b);
        if (name == LAYER_COMMAND_LOCK)
            return self->answersLock ? 1 : 0;
        if (name == LAYER_COMMAND_GET_LINE_BUFFER) {
            if (self->throwsOnRows)
                throw std::runtime_error("rows unavailable");
            if (self->rowFormat && b)
                *reinterpret_cast<int32_t*>(b) = self->rowFormat;
            return self->givesRows && !self->rows.empty()
                       ? reinterpret_cast<intptr_t>(self->rows.data())
                       : 0;
        }
        if (name == LAYER_COMMAND_SET_IMAGE)
            return b == 1 ? self->movieResult : b == 0 ? self->setImageResult : 0;
        if (name == LAYER_COMMAND_SET_SURFACE_TYPE && a == SurfaceBackBufferCopy)
            for (auto& p : self->pixels)
                p = self->backBufferColour;
        return 0;
    }
};
