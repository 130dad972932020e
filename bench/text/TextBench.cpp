// Text layers: "SetText" of 400 Japanese characters on a 1280 x 240 text layer against the
// plain GetGlyphOutlineW calls for the same characters and font, and "AddText" of one
// character at a time against "SetText" of the whole text.
#include "BenchClock.h"
#include "BenchWindow.h"
#include "Brackwen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr int Width = 1280;
constexpr int Height = 240;
constexpr int Characters = 400;
constexpr int PerLine = 40;
constexpr int Visible = 280;
constexpr int Rounds = 9;
constexpr int Repeats = 20;

const wchar_t* const Face = L"ＭＳ ゴシック";

// Message text of `characters` characters, a line break after every 40.
std::wstring MessageText(int characters) {
    const std::wstring sentence =
        L"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
        L"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶"
        L"している。";
    std::wstring text;
    for (int i = 0; i < characters; ++i) {
        if (i && i % PerLine == 0)
            text += L'\n';
        text += sentence[static_cast<size_t>(i) % sentence.size()];
    }
    return text;
}

intptr_t Call(LayerRecord* layer, const wchar_t* command, intptr_t a = 0, intptr_t b = 0) {
    return layer->Invoke(layer, command, a, b);
}

// Milliseconds per repeat, the best of the rounds; the two bodies take turns.
template <typename A, typename B> void Pair(A a, B b, double& aMs, double& bMs) {
    aMs = bMs = 1e300;
    auto time = [](auto body) {
        const double start = BenchNowMs();
        for (int i = 0; i < Repeats; ++i)
            body();
        return (BenchNowMs() - start) / Repeats;
    };
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2) {
            aMs = std::min(aMs, time(a));
            bMs = std::min(bMs, time(b));
        } else {
            bMs = std::min(bMs, time(b));
            aMs = std::min(aMs, time(a));
        }
    }
}

void Report(const char* name, double measured, const char* baselineName, double baseline) {
    std::printf("%-28s %8.3f ms   %-26s %8.3f ms   ratio %.3f\n", name, measured, baselineName,
                baseline, measured / baseline);
}

// The three figures for text layers on the current layer module.
void Measure(const char* base) {
    LayerRecord* layer = CreateLayer(L"Glyphant", 0, 0, Width, Height);
    LayerRecord* pieces = CreateLayer(L"Glyphant", 0, 0, Width, Height);
    if (!layer || !pieces) {
        std::printf("%s: no text layer\n", base);
        DestroyLayer(layer);
        DestroyLayer(pieces);
        return;
    }
    std::printf("text layers on %s\n", base);
    const std::wstring text = MessageText(Characters);
    // The seven lines the layer shows: no glyph falls outside it.
    const std::wstring visible = MessageText(Visible);
    // The baseline: the two GetGlyphOutlineW calls per character the rasteriser makes, with
    // the font it makes, into one reused buffer.
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-32, 0, 0, 0, 0, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, Face);
    HGDIOBJ previous = SelectObject(dc, font);
    std::vector<uint8_t> buffer(1 << 16);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    auto outlines = [&](const std::wstring& of) {
        GLYPHMETRICS metrics;
        for (wchar_t ch : of) {
            if (ch == L'\n')
                continue;
            const DWORD n =
                GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
            if (n != GDI_ERROR && n <= buffer.size())
                GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &metrics, n, buffer.data(), &identity);
        }
    };
    auto setText = [&](const std::wstring& of) {
        Call(layer, LAYER_COMMAND_SET_TEXT, reinterpret_cast<intptr_t>(of.c_str()));
    };

    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    // One character per "AddText"; a line starts with "SetTextPos", as a line break inside an
    // "AddText" would return to where that call began.
    auto addText = [&] {
        Call(pieces, LAYER_COMMAND_TEXT_CLEAR);
        int line = 0;
        for (wchar_t ch : text) {
            if (ch == L'\n') {
                Call(pieces, LAYER_COMMAND_SET_TEXT_POS, 0, ++line * metrics.tmHeight);
                continue;
            }
            const wchar_t one[2] = {ch, 0};
            Call(pieces, LAYER_COMMAND_ADD_TEXT, reinterpret_cast<intptr_t>(one));
        }
    };

    double setMs, outlineMs;
    Pair([&] { setText(text); }, [&] { outlines(text); }, setMs, outlineMs);
    Report("SetText, 400 characters", setMs, "GetGlyphOutlineW x 2 each", outlineMs);
    double visibleMs, visibleOutlineMs;
    Pair([&] { setText(visible); }, [&] { outlines(visible); }, visibleMs, visibleOutlineMs);
    Report("SetText, 280 all visible", visibleMs, "GetGlyphOutlineW x 2 each", visibleOutlineMs);
    double addMs, wholeMs;
    Pair(
        addText, [&] { setText(text); }, addMs, wholeMs);
    Report("AddText, one at a time", addMs, "SetText of the whole text", wholeMs);

    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    DestroyLayer(pieces);
    DestroyLayer(layer);
}

} // namespace

int main() {
    SetPluginPath(L"../plugin/");
    Measure("the built-in layer (no frame buffer)");

    // Under Direct3D the base is the texture layer: its fill, lock and unlock are part of
    // every SetText.
    HWND window = MakeBenchWindow(L"TextBench", 1280, 720);
    SetFrameSize(1280, 720);
    if (InitializeDesplay(window, 3) && CreateFrameBuffer())
        Measure("the texture layer (Direct3D frame buffer)");
    else
        std::printf("no Direct3D frame buffer\n");
    TerminateDesplay();
    DestroyWindow(window);
    return 0;
}
