// Soak, in two parts, each for the given time:
// - the game: the sample game plays its scenes round and round, making and destroying its
//   layers and streams in every scene; its private memory at the end is compared with that
//   after the first minute (the first fifth of a shorter run), and its live layers must come
//   back to 0;
// - the losses: the loss soak (tests/core/direct3d/soak) loses the device at random points
//   while its script draws every kind of layer and re-creates the frame buffer, and the
//   program's thread switches window modes; it prints its own figures (losses injected,
//   longest recovery, memory after the first minute and at the end) and fails on any fault.
//   soak [game|loss] [seconds] [seed]     (both parts, 300 s each, by default)
#include "BenchClock.h"
#include "GameProcess.h"
#include "PrivateMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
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

// The game part; true when the game ended as it should.
bool SoakTheGame(int seconds) {
    const int markSeconds = std::min(60, seconds / 5);
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    GameProcess game;
    const GameProcess::Environment environment = {{L"MORROWLIT_UNATTENDED", L"1"},
                                                  {L"MORROWLIT_AUTOPLAY", L"loop"}};
    if (!game.Start(L"Morrowlit.exe", environment, std::wstring(here) + L"\\..")) {
        std::printf("the game could not be started\n");
        return false;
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
        return false;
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
    std::fflush(stdout);
    return game.Ended() && game.ExitCode() == 0;
}

// The loss part: the loss soak's program, beside its own build of the engine, run from the
// runtime folder so that it finds the plug-in folder there; it writes to this console.
bool SoakTheLosses(int seconds, unsigned long seed) {
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    const std::wstring runtime = std::wstring(here) + L"\\..";
    const std::wstring program = runtime + L"\\loss-soak\\loss_soak_tests.exe";
    std::wstring commandLine =
        L"\"" + program + L"\" --gtest_brief=1 --seconds=" + std::to_wstring(seconds);
    if (seed)
        commandLine += L" --seed=" + std::to_wstring(seed);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    std::fflush(stdout);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                        runtime.c_str(), &startup, &info)) {
        std::printf("the loss soak could not be started (%lu)\n", GetLastError());
        return false;
    }
    CloseHandle(info.hThread);
    // The soak ends itself (its own watchdog included); this is only the last resort.
    const DWORD patience = static_cast<DWORD>(seconds + 600) * 1000;
    DWORD exitCode = STILL_ACTIVE;
    if (WaitForSingleObject(info.hProcess, patience) != WAIT_OBJECT_0) {
        std::printf("the loss soak did not end within %lu s\n", patience / 1000);
        TerminateProcess(info.hProcess, 3);
    }
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    std::printf("loss soak ended with exit code %lu\n", exitCode);
    return exitCode == 0;
}
} // namespace

int main(int argc, char** argv) {
    int next = 1;
    bool game = true, losses = true;
    if (argc > next && std::strcmp(argv[next], "game") == 0) {
        losses = false;
        ++next;
    } else if (argc > next && std::strcmp(argv[next], "loss") == 0) {
        game = false;
        ++next;
    }
    const int seconds = argc > next ? std::max(5, std::atoi(argv[next])) : 300;
    const unsigned long seed = argc > next + 1 ? std::strtoul(argv[next + 1], nullptr, 10) : 0;
    bool passed = true;
    if (game)
        passed = SoakTheGame(seconds) && passed;
    if (losses)
        passed = SoakTheLosses(seconds, seed) && passed;
    return passed ? 0 : 1;
}
