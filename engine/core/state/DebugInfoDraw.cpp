// The debug overlay: its lines as text, drawn with GDI+ into the overlay layer.
#include "state/EngineState.h"

#include "layer/LayerCalls.h"
#include "settings/EngineSettings.h"
#include "state/GdiplusRuntime.h"

#include <cstdarg>
#include <cwchar>

namespace {

constexpr int32_t Left = 10;
constexpr int32_t Top = 10;
constexpr int32_t Advance = 18;
// Where the first block below the status line starts.
constexpr int32_t BelowStatusLine = 46;

// Collects the lines: each is cut to the line buffer and terminated.
class LineWriter {
public:
    explicit LineWriter(std::vector<EngineState::DebugLine>& lines) : lines_(lines) {}

    // Adds one line at the current height without moving down; the caller calls Advance or MoveTo
    // before the next line, or the two would overlap.
    void Add(const wchar_t* format, ...) {
        EngineState::DebugLine line;
        line.x = Left;
        line.y = y_;
        va_list args;
        va_start(args, format);
        // msvcrt's formatter keeps %s a wide string; a cut result is left unterminated.
        _vsnwprintf(line.text, EngineState::LineLength - 1, format, args);
        va_end(args);
        // The formatter was given one unit less than the buffer, so this last unit is free for the
        // terminator: at most 255 characters of text remain.
        line.text[EngineState::LineLength - 1] = 0;
        lines_.push_back(line);
    }
    // The method hides the constant of the same name inside the class, hence the leading colons.
    void Advance() { y_ += ::Advance; }
    void MoveTo(int32_t y) { y_ = y; }

private:
    std::vector<EngineState::DebugLine>& lines_;
    int32_t y_ = Top;
};

bool Flag(const EngineState& state, EngineState::DebugFlag flag) {
    return state.debugFlags[flag].load();
}

} // namespace

std::vector<EngineState::DebugLine> EngineState::ComposeDebugInfo() {
    std::vector<DebugLine> lines;
    LineWriter out(lines);
    if (Flag(*this, DebugStatusLine)) {
        if (const uint32_t fps = GetMeasuredFps(frameStatistics)) {
            _snwprintf(statusLine, StatusLineLength - 1, L"FPS=%3d/%3d : CPU=%3d%%",
                       static_cast<int>(fps), static_cast<int>(frameStatistics.maxFps.load()),
                       static_cast<int>(GetFrameLoad(frameStatistics)));
            statusLine[StatusLineLength - 1] = 0;
        }
        out.Add(L"%s", statusLine);
        out.MoveTo(BelowStatusLine);
    }
    if (Flag(*this, DebugMemory)) {
        UpdateMemoryStatus();
        static const struct {
            const wchar_t* format;
            int figure;
        } memoryLines[] = {
            {L"  Total Physical Memory     : %6ldMByte", 0},
            {L"  Available Physical Memory : %6ldMByte", 3},
            {L"  Total Page File           : %6ldMByte", 1},
            {L"  Available Total Page File : %6ldMByte", 4},
            {L"  Total Virtual Memory      : %6ldMByte", 2},
            {L"  Available Virtual Memory  : %6ldMByte", 5},
        };
        out.Add(L"System Memory");
        out.Advance();
        for (const auto& line : memoryLines) {
            out.Add(line.format, static_cast<long>(GetMemoryStatusMBytes(line.figure)));
            out.Advance();
        }
        out.Advance();
    }
    if (Flag(*this, DebugDrives)) {
        out.Add(L"Strage Drive");
        out.Advance();
        for (int i = 0; i < 32; ++i) {
            const DriveInfo* d = FindDriveInfo(static_cast<wchar_t>(L'A' + i));
            if (!d)
                continue;
            out.Add(L"%s %s Vol: %s Sn: %04X-%04X Max: %d Sys: %s", d->driveName, d->typeName,
                    d->volumeName, static_cast<unsigned>(d->volumeSerialNumber >> 16),
                    static_cast<unsigned>(d->volumeSerialNumber & 0xFFFFu),
                    static_cast<int>(d->maximumComponentLength), d->fileSystemName);
            out.Advance();
        }
        out.Advance();
    }
    if (Flag(*this, DebugPlugins)) {
        out.Add(L"Plugin Info");
        out.Advance();
        out.Add(L"Plugin Path     = \"%s\"", TheEngineSettings.pluginPath.Get());
        out.Advance();
        out.Add(L"Scripter Module = \"%s\"", TheEngineSettings.scripterModule.Get());
        out.Advance();
        out.Add(L"Sound Module    = \"%s\"", TheEngineSettings.soundModule.Get());
        out.Advance();
        out.Advance();
    }
    if (Flag(*this, DebugLayers)) {
        out.Add(L"Layer Info");
        out.Advance();
        out.Add(L"Layer type %2d : cur %3d; total %3d; \"%s\"", 0,
                static_cast<int>(layerManager.DefaultLive()),
                static_cast<int>(layerManager.DefaultTotal()), LAYER_TYPE_DEFAULT);
        out.Advance();
        int k = 1;
        for (const LayerModule* module : layerManager.Modules()) {
            out.Add(L"Layer type %2d : cur %3d; total %3d; \"%s\"", k++,
                    static_cast<int>(module->live), static_cast<int>(module->total),
                    module->TypeName());
            out.Advance();
        }
    }
    return lines;
}

bool EngineState::DrawDebugInfo(LayerRecord* overlay) {
    if (!overlay || !Flag(*this, DebugShown))
        return false;
    try {
        const std::vector<DebugLine> lines = ComposeDebugInfo();
        std::vector<DebugTextCache::Line> text;
        text.reserve(lines.size());
        // The entries in text only point into lines, which must therefore stay alive and unchanged
        // until Draw returns.
        for (const DebugLine& line : lines)
            text.push_back({line.x, line.y, line.text});
        GdiplusUse gdiplus;
        if (const HDC context = reinterpret_cast<HDC>(LayerInvoke(overlay, LAYER_COMMAND_GET_DC))) {
            // Text drawn by plain GDI on this context would otherwise fill the background behind
            // its glyphs.
            SetBkMode(context, TRANSPARENT);
            debugText.Draw(context, text, overlayFont, TheEngineSettings.debugInfoTextColor.load(),
                           LayerGetWidth(overlay), LayerGetHeight(overlay));
            LayerInvoke(overlay, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(context));
        }
    } catch (...) {
        // Out of memory for the lines: this frame's overlay stays empty.
    }
    // Reached after a failed drawing too, so the layer follows its configured position in either
    // case.
    LayerSetPos(overlay, TheEngineSettings.debugInfoX.load(), TheEngineSettings.debugInfoY.load());
    return true;
}
