// Drawing built-in layers at 1280 x 720: DrawLayer in alpha and copy mode against AlphaBlend
// and BitBlt of the same two DIB sections, and the rule-mask blend against a plain
// per-pixel copy over the same rows.
#include "BenchClock.h"
#include "BrackwenLayer.h"
#include "layer/DefaultLayer.h"

#include <algorithm>
#include <cstdio>
#include <windows.h>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
// A round makes this many calls and reports their mean, so the cost of one call is spread thin;
// the best of the Rounds means is what gets printed.
constexpr int Draws = 200;
constexpr int Rounds = 8;

// The layer answers this command with an integer that is really a pointer to its row pointers, so
// a pixel is Rows(layer)[y][x]. main treats null as a layer that cannot be used.
uint32_t** Rows(LayerRecord* layer) {
    return reinterpret_cast<uint32_t**>(layer->Invoke(layer, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
}

HDC Context(LayerRecord* layer) {
    return reinterpret_cast<HDC>(layer->Invoke(layer, LAYER_COMMAND_GET_DC, 0, 0));
}
// Hands back a context from Context; it must go to the same layer that gave it.
void Give(LayerRecord* layer, HDC dc) {
    layer->Invoke(layer, LAYER_COMMAND_DELETE_DC, reinterpret_cast<intptr_t>(dc), 0);
}

// Milliseconds per call of Draws calls.
template <typename Body> double Round(Body body) {
    const double start = BenchNowMs();
    for (int i = 0; i < Draws; ++i)
        body();
    // GDI may queue drawing calls per thread, so the queue is emptied before the clock is read;
    // otherwise blits still waiting would be missing from this round's time.
    GdiFlush();
    return (BenchNowMs() - start) / Draws;
}

// The best round of each, the two taking turns so that both see the same machine.
template <typename Measured, typename Baseline>
void Pair(Measured measured, Baseline baseline, double& measuredMs, double& baselineMs) {
    measuredMs = baselineMs = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        // Odd rounds run the measured side first and even rounds the baseline, so over 8 rounds
        // each leads four times.
        if (round % 2) {
            measuredMs = std::min(measuredMs, measured());
            baselineMs = std::min(baselineMs, baseline());
        } else {
            baselineMs = std::min(baselineMs, baseline());
            measuredMs = std::min(measuredMs, measured());
        }
    }
}

template <typename Body> double Time(Body body) {
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round)
        best = std::min(best, Round(body));
    return best;
}

// A ratio below 1 means the measured side took less time than the baseline.
void Compare(const char* name, double measured, double baseline, const char* baselineName) {
    std::printf("%-22s %8.3f ms   %-10s %8.3f ms   ratio %.3f\n", name, measured, baselineName,
                baseline, measured / baseline);
}

} // namespace

int main() {
    LayerRecord* src = InstantiationDefaultLayer(0, 0, Width, Height);
    LayerRecord* dst = InstantiationDefaultLayer(0, 0, Width, Height);
    LayerRecord* mask = InstantiationDefaultLayer(0, 0, Width, Height);
    // The null checks come first because Rows calls through the layer's own function pointer.
    if (!src || !dst || !mask || !Rows(src) || !Rows(dst) || !Rows(mask)) {
        std::printf("no layers\n");
        return 1;
    }
    uint32_t seed = 12345;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // The fixed seed and the unsigned wrap-around give the same pixels on every run, so
            // results can be compared between runs.
            seed = seed * 1103515245u + 12345u;
            const uint32_t a = (seed >> 24) & 0xFF;
            // Premultiplied colour may not exceed its alpha, and halving keeps that for every
            // value: a = 200 gives c = 100 and the pixel 0xC8646464.
            const uint32_t c = a / 2; // premultiplied
            Rows(src)[y][x] = (a << 24) | (c << 16) | (c << 8) | c;
            Rows(dst)[y][x] = 0xFF204060u;
            Rows(mask)[y][x] = 0xFF000000u | ((seed >> 8) & 0xFF);
        }

    // The constant alpha of 200 matches SetAlpha below, and AC_SRC_ALPHA adds the per-pixel alpha,
    // so both sides do the same blend. Change the two values together.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};

    // The baselines blit between the layers' own contexts, opened outside the timing.
    auto blitBaseline = [&](auto blit) {
        // blit is copied because the parameter is gone once the outer lambda returns; src and dst
        // stay references to main's variables, which outlive every round.
        return [&, blit] {
            HDC s = Context(src), d = Context(dst);
            const double ms = Round([&] { blit(d, s); });
            Give(dst, d);
            Give(src, s);
            return ms;
        };
    };
    double measured = 0, baseline = 0;

    src->SetAlpha(src, 200);
    src->SetBlendMode(src, BlendAlpha);
    Pair([&] { return Round([&] { DrawLayer(dst, src); }); }, blitBaseline([&](HDC d, HDC s) {
             AlphaBlend(d, 0, 0, Width, Height, s, 0, 0, Width, Height, blend);
         }),
         measured, baseline);
    Compare("DrawLayer alpha", measured, baseline, "AlphaBlend");

    src->SetBlendMode(src, BlendCopy);
    Pair([&] { return Round([&] { DrawLayer(dst, src); }); },
         blitBaseline([&](HDC d, HDC s) { BitBlt(d, 0, 0, Width, Height, s, 0, 0, SRCCOPY); }),
         measured, baseline);
    Compare("DrawLayer copy", measured, baseline, "BitBlt");

    // Rule mask, against a plain per-pixel copy loop over the same rows.
    uint32_t** from = Rows(src);
    // Row pointers are fetched once, so the timed loop holds no calls into the layers.
    uint32_t** to = Rows(dst);
    const double copyLoop = Time([&] {
        for (int y = 0; y < Height; ++y) {
            const uint32_t* a = from[y];
            uint32_t* b = to[y];
            for (int x = 0; x < Width; ++x)
                b[x] = a[x];
        }
    });
    const double pixels = static_cast<double>(Width) * Height;
    // Milliseconds times 1e6 are nanoseconds: 0.9216 ms over 921,600 pixels is 1 ns per pixel.
    std::printf("%-22s %8.3f ns/pixel\n", "per-pixel copy loop", copyLoop * 1e6 / pixels);
    src->SetBlendMode(src, BlendMask);
    src->SetMaskLayer(src, mask);
    // Each alpha is compared with the one copy loop time taken above; these runs do not take turns
    // with it as Pair's do.
    for (int alpha : {1, 128, 230, 255}) {
        src->SetAlpha(src, static_cast<uint8_t>(alpha));
        const double maskBlend = Time([&] { DrawLayer(dst, src); });
        std::printf("rule mask, alpha %3d   %8.3f ns/pixel   ratio to the copy loop %.3f\n", alpha,
                    maskBlend * 1e6 / pixels, maskBlend / copyLoop);
    }

    src->Release(src);
    dst->Release(dst);
    mask->Release(mask);
    return 0;
}
