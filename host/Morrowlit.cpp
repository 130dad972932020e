// The game's program: one instance, one window, the engine started and stopped around the
// window's message loop.

#include "EngineBinding.h"
#include "HostReport.h"
#include "MainWindow.h"

#include "BrackwenDisplay.h"
#include "BrackwenScripter.h"
#include "BrackwenSettings.h"
#include "BrackwenStream.h"

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>
#include <windows.h>
#include <mmsystem.h>

namespace {
constexpr int FailureExitCode = -1;

// Another copy running: its window comes forward and this one ends.
bool AnotherCopyRuns(HANDLE mutex) {
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    if (HWND other = FindWindowW(MainWindowClassName, MainWindowTitle))
        SetForegroundWindow(other);
    return true;
}

// Every module shares the system's C runtime, so the C locale reaches the engine and the game's
// modules too; the stream locale is this program's own. "japanese" cannot be made by every
// runtime: the classic stream locale then stays.
void SetProgramLocale() {
    setlocale(LC_ALL, "Japanese");
    try {
        std::locale::global(
            std::locale(std::locale("japanese"), std::locale::classic(), std::locale::numeric));
    } catch (const std::runtime_error&) {
    }
}

bool BindEngine() {
    const char* missing = nullptr;
    DWORD loadError = 0;
    if (CheckEngineBinding(missing, loadError))
        return true;
    std::wstring message = L"エンジンを読み込めませんでした。\n";
    message.append(missing, missing + lstrlenA(missing));
    if (loadError)
        message += L"\n" + SystemErrorText(loadError);
    ReportToUser(message.c_str(), nullptr);
    return false;
}

void StopEngine() {
    TerminateScripter();
    TerminateDesplay();
    TerminateStream();
}

// The loop ends with WM_QUIT, which the engine's WM_DESTROY brings when the game has ended.
int RunMessageLoop() {
    MSG message = {};
    for (;;) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0)
            return static_cast<int>(message.wParam);
        if (result == -1) {
            ReportToUser(L"ウィンドウメッセージを受け取れませんでした。", nullptr);
            return FailureExitCode;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ProgramInstance = instance;

    HANDLE mutex = CreateMutexW(nullptr, TRUE, MainWindowClassName);
    if (AnotherCopyRuns(mutex))
        return 0;

    SetProgramLocale();

    // Bound before the window exists: its procedure calls the engine for every message, also
    // while a message box is up.
    if (!BindEngine()) {
        CloseHandle(mutex);
        return FailureExitCode;
    }
    if (!RegisterMainWindowClass()) {
        ReportToUser(L"ウィンドウクラスの登録に失敗しました。", nullptr);
        CloseHandle(mutex);
        return FailureExitCode;
    }
    FitClientToScreen();
    MainWindow = CreateMainWindow();
    if (!MainWindow) {
        ReportToUser(L"ウィンドウの生成に失敗しました。", nullptr);
        CloseHandle(mutex);
        return FailureExitCode;
    }

    SetScripterModule(L"Script.dll");
    SetSoundModule(L"Sound.dll");
    InitializeStream();
    InitializeDesplay(MainWindow, BufferingDirect3D);
    SetEnlargeMode(EnlargeFit);
    SetWindowMode(Windowed);
    SetFrameSize(1280, 720);
    if (!InitializeScripter(0)) {
        // No frame loop runs, so nothing would ever end the program.
        ReportToUser(L"ゲームを開始できませんでした。", nullptr);
        StopEngine();
        CloseHandle(mutex);
        return FailureExitCode;
    }
    SetMaxFPS(55);

    timeBeginPeriod(1);
    const int exitCode = RunMessageLoop();
    timeEndPeriod(1);

    StopEngine();
    // Closed, never released: the mutex goes with the process.
    CloseHandle(mutex);
    return exitCode;
}
