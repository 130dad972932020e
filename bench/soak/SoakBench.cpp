// Soak: the sample game plays its scenes round and round, making and destroying its layers
// and streams in every scene; its private memory at the end is compared with that after the
// first minute (the first fifth of a shorter run), and its live layers must come back to 0.
//   soak [seconds]     (default 300)
#include "BenchClock.h"
#include "GameProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

namespace {
// Committed private pages of the process, summed over its address space (Wine's process
// memory counters leave the private figure at 0).
double PrivateMegabytes(HANDLE process) {
    uint64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region = {};
    for (uintptr_t at = 0; VirtualQueryEx(process, reinterpret_cast<void*>(at), &region,
                                          sizeof(region)) == sizeof(region);) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += region.RegionSize;
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return bytes / (1024.0 * 1024.0);
}

// The scenes load and free pictures of megabytes, so the figure swings with the scene in
// progress: the floor over a few seconds of play is what is compared.
double PrivateFloor(GameProcess& game, int milliseconds) {
    double floor = PrivateMegabytes(game.Handle());
    for (int t = 0; t < milliseconds && !game.Ended(); t += 100) {
        game.Run(100);
        floor = std::min(floor, PrivateMegabytes(game.Handle()));
    }
    return floor;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 300;
    const int markSeconds = std::min(60, seconds / 5);
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    GameProcess game;
    const GameProcess::Environment environment = {{L"MORROWLIT_UNATTENDED", L"1"},
                                                  {L"MORROWLIT_AUTOPLAY", L"loop"}};
    if (!game.Start(L"Morrowlit.exe", environment, std::wstring(here) + L"\\..")) {
        std::printf("the game could not be started\n");
        return 1;
    }
    const int floorMilliseconds = std::min(5000, markSeconds * 500);
    game.Run(markSeconds * 1000 - floorMilliseconds);
    const double atMark = PrivateFloor(game, floorMilliseconds);
    const int scenesAtMark = Count(game.Output(), "Sample:scene ");
    // The way there, so that a step can be told from a steady climb.
    std::string path;
    int elapsed = markSeconds;
    while (elapsed + markSeconds < seconds && !game.Ended()) {
        game.Run(markSeconds * 1000);
        elapsed += markSeconds;
        char step[48];
        std::snprintf(step, sizeof(step), " %d s: %.2f", elapsed, PrivateMegabytes(game.Handle()));
        path += step;
    }
    game.Run((seconds - elapsed) * 1000 - floorMilliseconds);
    const double atEnd = PrivateFloor(game, floorMilliseconds);
    const int scenes = Count(game.Output(), "Sample:scene ");
    if (game.Ended()) {
        std::printf("the game ended early with exit code %lu\n", game.ExitCode());
        return 1;
    }
    if (HWND window = game.Window())
        PostMessageW(window, WM_CLOSE, 0, 0);
    game.Run(30000);

    const int changes = Count(game.Output(), "Sample:layers live ");
    const int emptyAfterScene = Count(game.Output(), "Sample:layers live 0\n");
    std::printf("soak of %d s, %d scenes (%d in the first %d s):\n", seconds, scenes, scenesAtMark,
                markSeconds);
    std::printf("  private memory's floor over the %.1f s to %d s (baseline): %8.2f MiB\n",
                floorMilliseconds / 1000.0, markSeconds, atMark);
    std::printf("  private memory's floor over the last %.1f s:             %8.2f MiB\n",
                floorMilliseconds / 1000.0, atEnd);
    std::printf("  on the way (MiB):%s\n", path.c_str());
    std::printf("  growth: %.2f MiB, ratio end / baseline: %.4f\n", atEnd - atMark, atEnd / atMark);
    std::printf("  scene ends with no layer of the game left: %d of %d\n", emptyAfterScene,
                changes);
    std::printf("  game ended with exit code %lu, %s\n", game.ExitCode(),
                game.Saw("Sample:ended with 0 layers live") ? "every layer destroyed"
                                                            : "layers left alive");
    return game.Ended() && game.ExitCode() == 0 ? 0 : 1;
}
