/*
 * Backs the exported getters and setters for the engine's settings. Texts are copied into fixed
 * buffers, and their getters return a pointer into that buffer, so a later store changes what the
 * caller sees. Numbers go into atomics that the frame thread can read while the host writes. The
 * frame rate and debug flags live in the engine state instead.
 */
#include "settings/EngineSettings.h"

#include "BrackwenSettings.h"
#include "state/EngineState.h"

// A null text stores an empty string; one of 300 characters keeps its first 259, leaving room for
// the terminator.
void TextSetting::Store(const wchar_t* text) {
    size_t n = 0;
    for (; text && text[n] && n < Capacity - 1; ++n)
        text_[n] = text[n];
    text_[n] = 0;
}

namespace {
// The cast turns a negative index into a huge one (-1 becomes 4294967295), so one comparison
// checks both ends.
bool IsDebugFlag(int index) { return static_cast<unsigned>(index) < EngineState::DebugFlagCount; }
} // namespace

extern "C" {

unsigned int BRACKWEN_CALL GetMaxFPS(void) { return TheEngineState.frameStatistics.maxFps; }
void BRACKWEN_CALL SetMaxFPS(unsigned int fps) { TheEngineState.frameStatistics.SetMaxFps(fps); }

const wchar_t* BRACKWEN_CALL GetPluginPath(void) { return TheEngineSettings.pluginPath.Get(); }
void BRACKWEN_CALL SetPluginPath(const wchar_t* path) { TheEngineSettings.pluginPath.Store(path); }
const wchar_t* BRACKWEN_CALL GetLayerModule(void) { return TheEngineSettings.layerModule.Get(); }
void BRACKWEN_CALL SetLayerModule(const wchar_t* name) { TheEngineSettings.layerModule.Store(name); }
const wchar_t* BRACKWEN_CALL GetScripterModule(void) {
    return TheEngineSettings.scripterModule.Get();
}
// InitializeScripter reads this name only while no module is loaded.
void BRACKWEN_CALL SetScripterModule(const wchar_t* fileName) {
    TheEngineSettings.scripterModule.Store(fileName);
}
const wchar_t* BRACKWEN_CALL GetSoundModule(void) { return TheEngineSettings.soundModule.Get(); }
void BRACKWEN_CALL SetSoundModule(const wchar_t* fileName) {
    TheEngineSettings.soundModule.Store(fileName);
}

int BRACKWEN_CALL GetDebugInfoFlag(int index) {
    return IsDebugFlag(index) && TheEngineState.debugFlags[index] ? 1 : 0;
}
void BRACKWEN_CALL SetDebugInfoFlag(int index, int on) {
    if (IsDebugFlag(index))
        TheEngineState.debugFlags[index] = on != 0;
}
void BRACKWEN_CALL SetDebugInfoLocation(int x, int y) {
    TheEngineSettings.debugInfoX = x;
    TheEngineSettings.debugInfoY = y;
}
// The overlay takes its size when a run of the frame loop begins, so a change shows at the next
// run.
void BRACKWEN_CALL SetDebugInfoSize(int width, int height) {
    TheEngineSettings.debugInfoWidth = width;
    TheEngineSettings.debugInfoHeight = height;
}
void BRACKWEN_CALL SetDebugInfoColor(uint32_t textColor, uint32_t backColor) {
    TheEngineSettings.debugInfoTextColor = textColor;
    TheEngineSettings.debugInfoBackColor = backColor;
}
}
