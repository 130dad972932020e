/*
 * Records what the fixture modules and the test window report, and gives the tests a window on a
 * thread of its own. Fixtures report through the exported FixtureRecord and take their orders from
 * the one shared behaviour record; tests read copies of the log, which a mutex guards.
 * TestHostWindow turns window messages into engine calls and runs a test's work on its thread
 * through Invoke. Its constructor returns only when the window can be used, and its destructor
 * ends the thread before the handles are closed. Watchdog ends the process when a test takes too
 * long.
 */
#include "TestHost.h"

#include "BrackwenDisplay.h"
#include "BrackwenInput.h"

#include <cstdio>
#include <mutex>
#include <windowsx.h>

namespace {
std::mutex callsMutex;
std::vector<RecordedCall> calls;
FixtureBehaviour behaviour = {0, nullptr, 1, nullptr, nullptr};
// Numbers from WM_APP up are left to the application, so these two cannot collide with system
// messages or with the WM_USER used for frames.
constexpr UINT InvokeMessage = WM_APP + 1;
constexpr UINT EndMessage = WM_APP + 2;
constexpr DWORD HostStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
} // namespace

// Exported with C linkage so that other modules can look it up by its plain name. The names are
// copied into strings, so an entry stays readable after the module that reported it is unloaded.
extern "C" __declspec(dllexport) void __cdecl FixtureRecord(const char* module, const char* call,
                                                            intptr_t a, intptr_t b, intptr_t c) {
    std::lock_guard<std::mutex> lock(callsMutex);
    calls.push_back({module, call, a, b, c, GetCurrentThreadId()});
}

// The address stays the same for the life of the process; Reset assigns in place, so a module that
// keeps the pointer sees later changes.
extern "C" __declspec(dllexport) FixtureBehaviour* __cdecl FixtureGetBehaviour() {
    return &behaviour;
}

namespace recording {
void Reset() {
    std::lock_guard<std::mutex> lock(callsMutex);
    calls.clear();
    behaviour = {0, nullptr, 1, nullptr, nullptr};
}
std::vector<RecordedCall> Calls() {
    std::lock_guard<std::mutex> lock(callsMutex);
    return calls;
}
// Filters a copy and takes no lock here: Calls() locks the mutex itself, and a std::mutex must not
// be locked twice by one thread.
std::vector<RecordedCall> Calls(const std::string& module, const std::string& call) {
    std::vector<RecordedCall> found;
    for (const RecordedCall& c : Calls())
        if (c.module == module && c.call == call)
            found.push_back(c);
    return found;
}
void Note(const char* call, intptr_t a) {
    FixtureRecord("host", call, a, 0, 0);
}
FixtureBehaviour& Behaviour() {
    return behaviour;
}
// Polls the log from its start, so a call recorded before the wait began counts as well.
bool WaitFor(const std::string& module, const std::string& call, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (IndexOf(module, call) < 0) {
        if (GetTickCount() - start > milliseconds)
            return false;
        Sleep(1);
    }
    return true;
}
int IndexOf(const std::string& module, const std::string& call) {
    const auto all = Calls();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].module == module && all[i].call == call)
            return static_cast<int>(i);
    return -1;
}
} // namespace recording

TestHostWindow::TestHostWindow(int clientWidth, int clientHeight)
    : clientWidth_(clientWidth), clientHeight_(clientHeight) {
    // Both events are manual-reset: once set they stay set, so a later wait returns at once.
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    destroyed_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &ThreadMain, this, 0, &threadId_);
    // Until this returns, window_ may still be null.
    WaitForSingleObject(ready_, INFINITE);
}

TestHostWindow::~TestHostWindow() {
    // Goes to the thread, not the window, so it arrives with no window handle, which is how the
    // loop knows it.
    PostThreadMessageW(threadId_, EndMessage, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(ready_);
    CloseHandle(destroyed_);
}

// SendMessageW returns only after the window's procedure has run the work, so passing the address
// of the caller's function object is enough.
void TestHostWindow::Invoke(const std::function<void()>& work) {
    SendMessageW(window_, InvokeMessage, 0, reinterpret_cast<LPARAM>(&work));
}

bool TestHostWindow::WaitForDestroy(DWORD milliseconds) {
    return WaitForSingleObject(destroyed_, milliseconds) == WAIT_OBJECT_0;
}

DWORD WINAPI TestHostWindow::ThreadMain(void* argument) {
    auto* self = static_cast<TestHostWindow*>(argument);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"FrameTestHost";
    // Fails when an earlier host in this process has registered the class; that class is then
    // used.
    RegisterClassExW(&windowClass);

    RECT outer = {0, 0, self->clientWidth_, self->clientHeight_};
    // Grows the client size by the frame and caption. Left and top become negative, so the size is
    // taken from the differences.
    AdjustWindowRectEx(&outer, HostStyle, FALSE, 0);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    self->window_ = CreateWindowExW(0, L"FrameTestHost", L"Frame test host", HostStyle,
                                    (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                                    (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), self);
    SetWindowLongPtrW(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Set only after the window has its object pointer, so that work sent by the test finds it.
    SetEvent(self->ready_);
    // The program's loop ends at WM_QUIT; the thread then goes on serving the test (the
    // program calls TerminateScripter there) until the window is torn down.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) != -1) {
        if (message.message == EndMessage && !message.hwnd)
            break;
        if (message.message == WM_QUIT) {
            recording::Note("WM_QUIT");
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The real destruction is not the engine's WM_DESTROY: it is not recorded.
    SetWindowLongPtrW(self->window_, GWLP_USERDATA, 0);
    DestroyWindow(self->window_);
    return 0;
}

LRESULT CALLBACK TestHostWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* self = reinterpret_cast<TestHostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case InvokeMessage:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    case WM_USER:
        NotifyFrameBuffer();
        if (self)
            InterlockedIncrement(&self->notifyCount_);
        return 0;
    case WM_DESTROY:
        if (self) {
            // Noted before the event is set, so whoever waits for the event finds the entry in the
            // log.
            recording::Note("WM_DESTROY");
            SetEvent(self->destroyed_);
            PostQuitMessage(0);
        }
        return 0;
    // Asks the script instead of letting the default handling destroy the window.
    case WM_CLOSE:
        Exit();
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_KEYDOWN:
        KeyDown(static_cast<int>(wParam));
        return 0;
    case WM_KEYUP:
        KeyUp(static_cast<int>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        MouseDown(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        MouseUp(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        // The cast keeps the sign: a high word of 0xFF88 becomes -120.
        MouseWheel(static_cast<short>(HIWORD(wParam)));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

Watchdog::Watchdog(DWORD milliseconds, const char* what)
    : cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), milliseconds_(milliseconds),
      what_(what) {
    // Started in the body, when the members the thread reads have been set.
    thread_ = CreateThread(nullptr, 0, &Watch, this, 0, nullptr);
}

Watchdog::~Watchdog() {
    SetEvent(cancel_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(cancel_);
}

DWORD WINAPI Watchdog::Watch(void* argument) {
    auto* self = static_cast<Watchdog*>(argument);
    if (WaitForSingleObject(self->cancel_, self->milliseconds_) == WAIT_TIMEOUT) {
        std::fprintf(stderr, "FAILED: %s hung for %lu ms (watchdog)\n", self->what_.c_str(),
                     static_cast<unsigned long>(self->milliseconds_));
        // TerminateProcess skips the usual clean-up at exit, so the text is flushed first; the
        // non-zero exit code marks the failure.
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
}
