// Start-up: from process start to the first frame of the sample game on the screen, against a
// plain Direct3D 9 program that opens a window and presents frames, under the same Wine in the
// same run; between them the program with a game that only fills the frame, which parts the
// difference into the program's and engine's share and the sample game's. All are watched from
// outside, without a debugger: a frame counts once a pixel of the window's client area shows
// its colour on the screen.
//   startup [rounds]
#include "BenchClock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace {
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Program {
    const wchar_t* file;
    const wchar_t* folder;
    const wchar_t* windowClass;
    // The colour the first frame shows at client point (100, 100).
    COLORREF colour;
};

HWND WindowOf(DWORD processId, const wchar_t* windowClass) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, windowClass, nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId)
            return window;
    }
    return nullptr;
}

bool Shows(HDC screen, HWND window, COLORREF colour) {
    POINT point = {100, 100};
    ClientToScreen(window, &point);
    const COLORREF seen = GetPixel(screen, point.x, point.y);
    return std::abs(GetRValue(seen) - GetRValue(colour)) <= 12 &&
           std::abs(GetGValue(seen) - GetGValue(colour)) <= 12 &&
           std::abs(GetBValue(seen) - GetBValue(colour)) <= 12;
}

// Milliseconds to the first frame on the screen, or a negative value when none came.
double TimeToFirstFrame(const Program& program) {
    const std::wstring path = std::wstring(program.folder) + L"\\" + program.file;
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const double start = BenchNowMs();
    if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        program.folder, &startup, &info))
        return -1;
    HDC screen = GetDC(nullptr);
    double elapsed = -1;
    HWND window = nullptr;
    while (BenchNowMs() - start < 60000 && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
        if (!window)
            window = WindowOf(info.dwProcessId, program.windowClass);
        if (window && Shows(screen, window, program.colour)) {
            elapsed = BenchNowMs() - start;
            break;
        }
        Sleep(1);
    }
    ReleaseDC(nullptr, screen);
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return elapsed;
}
// A game folder beside the runtime folder's, with the least game as its scripter module.
bool LayOutFillFolder(const std::wstring& gameFolder, const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\plugin").c_str(), nullptr);
    bool copied =
        CopyFileW((gameFolder + L"\\Morrowlit.exe").c_str(), (folder + L"\\Morrowlit.exe").c_str(),
                  FALSE) &&
        CopyFileW(L"startup-fill\\Script.dll", (folder + L"\\plugin\\Script.dll").c_str(), FALSE);
    for (const wchar_t* module : {L"Brackwen.dll", L"Pellumar.dll", L"Glyphant.dll", L"Sound.dll"})
        copied = CopyFileW((gameFolder + L"\\plugin\\" + module).c_str(),
                           (folder + L"\\plugin\\" + module).c_str(), FALSE) &&
                 copied;
    return copied;
}
} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SetEnvironmentVariableW(L"MORROWLIT_UNATTENDED", L"1");
    SetEnvironmentVariableW(L"MORROWLIT_AUTOPLAY", L"0");
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    // The benchmark runs in bench/ of the runtime folder, which is the game folder.
    const std::wstring gameFolder = std::wstring(here) + L"\\..";
    const Program plainProgram = {L"PlainPresent.exe", here, L"PlainPresent", RGB(70, 75, 140)};
    // The dawn sky of the sample's first scene at (100, 100).
    const Program gameProgram = {L"Morrowlit.exe", gameFolder.c_str(), L"wrenhall",
                                 RGB(69, 75, 137)};
    const std::wstring fillFolder = std::wstring(here) + L"\\startup-fill\\game";
    if (!LayOutFillFolder(gameFolder, fillFolder)) {
        std::printf("the game folder of the least game could not be laid out\n");
        return 1;
    }
    const Program fillProgram = {L"Morrowlit.exe", fillFolder.c_str(), L"wrenhall",
                                 RGB(70, 75, 140)};
    std::vector<double> plain, fill, game;
    for (int i = 0; i < rounds; ++i) {
        const double p = TimeToFirstFrame(plainProgram);
        const double f = TimeToFirstFrame(fillProgram);
        const double g = TimeToFirstFrame(gameProgram);
        if (p < 0 || f < 0 || g < 0) {
            std::printf("round %d: no first frame (plain %.1f ms, fill %.1f ms, game %.1f ms)\n",
                        i + 1, p, f, g);
            return 1;
        }
        plain.push_back(p);
        fill.push_back(f);
        game.push_back(g);
    }
    const double p = Median(plain), f = Median(fill), g = Median(game);
    std::printf("start-up to the first frame on the screen, median of %d rounds:\n", rounds);
    std::printf("  plain Direct3D 9 program (baseline): %8.1f ms\n", p);
    std::printf("  Morrowlit with a game that fills:    %8.1f ms (%+.1f ms)\n", f, f - p);
    std::printf("  Morrowlit with the sample game:      %8.1f ms\n", g);
    std::printf("  difference: %.1f ms (goal: at most 150 ms), ratio game / baseline: %.2f\n",
                g - p, g / p);
    return 0;
}
