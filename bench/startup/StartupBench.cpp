// Start-up: from process start to the first presented frame of the sample game, against a
// plain Direct3D 9 program that opens a window and presents one frame, under the same Wine in
// the same run. Both report their first present on the debugger output.
//   startup [rounds]
#include "BenchClock.h"
#include "GameProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds to the first present, or a negative value when it never came; lines counts the
// debugger output lines until then (each one costs a round trip to this debugger).
double TimeToFirstFrame(const std::wstring& program, const std::wstring& folder, const char* signal,
                        bool closeWindow, int& lines) {
    GameProcess process;
    const GameProcess::Environment environment = {{L"MORROWLIT_UNATTENDED", L"1"},
                                                  {L"MORROWLIT_AUTOPLAY", L"0"}};
    const double start = BenchNowMs();
    if (!process.Start(program, environment, folder))
        return -1;
    const bool seen = process.RunUntilOutput(signal, 60000);
    const double elapsed = BenchNowMs() - start;
    lines = static_cast<int>(std::count(process.Output().begin(), process.Output().end(), '\n'));
    if (closeWindow) {
        if (HWND window = process.Window())
            PostMessageW(window, WM_CLOSE, 0, 0);
    }
    process.Run(30000);
    return seen ? elapsed : -1;
}
} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    // The benchmark runs in bench/ of the runtime folder, which is the game folder.
    const std::wstring gameFolder = std::wstring(here) + L"\\..";
    std::vector<double> plain, game;
    int plainLines = 0, gameLines = 0;
    for (int i = 0; i < rounds; ++i) {
        const double p = TimeToFirstFrame(L"PlainPresent.exe", here,
                                          "PlainPresent:first frame presented", false, plainLines);
        const double g = TimeToFirstFrame(L"Morrowlit.exe", gameFolder,
                                          "Sample:first frame presented", true, gameLines);
        if (p < 0 || g < 0) {
            std::printf("round %d: no first frame (plain %.1f ms, game %.1f ms)\n", i + 1, p, g);
            return 1;
        }
        plain.push_back(p);
        game.push_back(g);
    }
    const double p = Median(plain), g = Median(game);
    std::printf("start-up to the first presented frame, median of %d rounds:\n", rounds);
    std::printf("  plain Direct3D 9 program (baseline): %8.1f ms\n", p);
    std::printf("  Morrowlit with the sample game:      %8.1f ms\n", g);
    std::printf("  difference: %.1f ms (goal: at most 150 ms), ratio game / baseline: %.2f\n",
                g - p, g / p);
    std::printf("  debugger output lines before the first frame: baseline %d, game %d\n",
                plainLines, gameLines);
    return 0;
}
