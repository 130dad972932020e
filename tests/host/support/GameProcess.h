#pragma once

// Runs the game's program as a child process under this process's debugger, so that its
// debugger output (the engine's error catcher) is seen and an unhandled exception ends the run
// instead of waiting for a debugger nobody attaches. Its standard error goes into a pipe that
// is read while the child is served.

#include <string>
#include <utility>
#include <vector>
#include <windows.h>

// UTF-16 text as UTF-8, as the child writes it to its standard error.
std::string Utf8(const std::wstring& text);

class GameProcess {
public:
    using Environment = std::vector<std::pair<std::wstring, std::wstring>>;

    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    // A process still running is ended.
    ~GameProcess();

    // program relative to the game folder: folder, or the current directory when empty. The
    // variables are added to this process's environment for the child.
    bool Start(const std::wstring& program, const Environment& environment,
               const std::wstring& folder = L"");
    // Serves the child until it has ended or the time is up; true when it has ended.
    bool Run(DWORD milliseconds);
    // Serves the child until text has appeared in its output, it ended or the time is up.
    bool RunUntilOutput(const std::string& text, DWORD milliseconds);
    // Serves the child until its main window exists.
    HWND RunUntilWindow(DWORD milliseconds);
    // Serves the child until one of its message boxes is up; null when none came.
    HWND RunUntilMessageBox(DWORD milliseconds);
    // Presses the box's button as a player's click does. Posted, never sent: a child that
    // stops at a debug event while this process waits in a send would never answer.
    static void PressButton(HWND box);

    bool Ended() const { return ended_; }
    DWORD ExitCode() const { return exitCode_; }
    DWORD ProcessId() const { return processId_; }
    HANDLE Handle() const { return process_; }
    // The unhandled exception's code, 0 when there was none.
    DWORD Crash() const { return crash_; }
    const std::string& Output() const { return output_; }
    bool Saw(const std::string& text) const { return output_.find(text) != std::string::npos; }
    // What the child wrote to its standard error so far, as bytes.
    const std::string& ErrorOutput() const { return errorOutput_; }
    // The child's window of the class "wrenhall", or null.
    HWND Window() const;
    void Kill();

private:
    // One debug event of any child, waiting at most milliseconds; false when none came. The
    // event goes to the GameProcess of its process.
    bool ServeOne(DWORD milliseconds);
    void Handle(const DEBUG_EVENT& event, DWORD& status);
    void ReadErrorOutput();

    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    DWORD threadId_ = 0;
    bool ended_ = false;
    bool sawBreakpoint_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
    DWORD crash_ = 0;
    std::string output_;
    HANDLE errorPipe_ = nullptr;
    std::string errorOutput_;
};
