#pragma once

// The test side of the frame loop: what the recording fixtures report, a program window on
// a thread of its own that answers the engine as the host program does, and a watchdog.

#include "../fixtures/FixtureProtocol.h"

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

struct RecordedCall {
    std::string module;
    std::string call;
    intptr_t a, b, c;
    DWORD thread;
};

namespace recording {
// Forgets what was recorded and restores the default behaviour.
void Reset();
std::vector<RecordedCall> Calls();
// The calls of one module and name, in order.
std::vector<RecordedCall> Calls(const std::string& module, const std::string& call);
// Records an event of the test itself (module "host").
void Note(const char* call, intptr_t a = 0);
FixtureBehaviour& Behaviour();
// Waits until a call of that name was recorded; false after the time-out.
bool WaitFor(const std::string& module, const std::string& call, DWORD milliseconds = 10000);
// The position of the first such call in Calls(), -1 when none.
int IndexOf(const std::string& module, const std::string& call);
} // namespace recording

// A window like the game's: its thread runs the message loop, answers WM_USER with
// NotifyFrameBuffer, forwards mouse and keyboard input and answers WM_DESTROY with
// PostQuitMessage.
class TestHostWindow {
public:
    // A client area of the given size, centred as the program places its window.
    TestHostWindow(int clientWidth = 1280, int clientHeight = 720);
    ~TestHostWindow();

    HWND Window() const { return window_; }
    DWORD ThreadId() const { return threadId_; }
    // Runs work on the window's thread and waits for it.
    void Invoke(const std::function<void()>& work);
    // Whether WM_DESTROY arrived; waits up to the time-out.
    bool WaitForDestroy(DWORD milliseconds = 10000);
    // How many NotifyFrameBuffer calls have returned.
    int NotifyCount() const { return notifyCount_; }

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);

    int clientWidth_, clientHeight_;
    HWND window_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE ready_ = nullptr;
    HANDLE destroyed_ = nullptr;
    volatile LONG notifyCount_ = 0;
};

// Ends the process with a failure when a test hangs, instead of waiting for the runner.
class Watchdog {
public:
    explicit Watchdog(DWORD milliseconds, const char* what = "test");
    ~Watchdog();

private:
    static DWORD WINAPI Watch(void* self);
    HANDLE cancel_;
    HANDLE thread_;
    DWORD milliseconds_;
    std::string what_;
};
