#pragma once

// The engine library loaded at run time, as a program that loads and frees it does: its
// exports looked up by name, a window for its frame buffer, and the recording fixtures'
// calls written into the recording layers' log, so that one log holds every module's events
// in order.

#include "../../scripter/fixtures/FixtureProtocol.h"
#include "Brackwen.h"
#include "RecordingLayerLog.h"

#include <functional>
#include <string>
#include <windows.h>

constexpr const wchar_t* EnginePath = L".\\plugin\\Brackwen.dll";

class LoadedEngine {
public:
    LoadedEngine() : module_(LoadLibraryW(EnginePath)) {}
    ~LoadedEngine() { Free(); }
    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;

    HMODULE Module() const { return module_; }
    template <typename Function> Function* Get(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    void Free() {
        if (module_)
            FreeLibrary(module_);
        module_ = nullptr;
    }

private:
    HMODULE module_;
};

// An export of the loaded engine by its declared name and type.
#define ENGINE(engine, name) ((engine).Get<decltype(name)>(#name))

// Whether the engine library is mapped in the process at all.
inline bool EngineMapped() {
    return GetModuleHandleW(L"Brackwen.dll") != nullptr;
}

// Waits until the predicate holds; false after the time-out.
template <typename Predicate> bool WaitUntil(Predicate predicate, DWORD milliseconds = 10000) {
    const DWORD start = GetTickCount();
    while (!predicate()) {
        if (GetTickCount() - start > milliseconds)
            return false;
        Sleep(1);
    }
    return true;
}

// A program window on a thread of its own. It answers nothing of the engine's: the frame
// buffer only needs it to exist, and its WM_DESTROY is noted.
class EngineHostWindow {
public:
    EngineHostWindow() {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        destroyed_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &ThreadMain, this, 0, &threadId_);
        WaitForSingleObject(ready_, 10000);
    }
    ~EngineHostWindow() {
        PostThreadMessageW(threadId_, WM_APP + 2, 0, 0);
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
        CloseHandle(ready_);
        CloseHandle(destroyed_);
    }
    EngineHostWindow(const EngineHostWindow&) = delete;
    EngineHostWindow& operator=(const EngineHostWindow&) = delete;

    HWND Window() const { return window_; }
    void Invoke(const std::function<void()>& work) {
        SendMessageW(window_, WM_APP + 1, 0, reinterpret_cast<LPARAM>(&work));
    }
    bool WaitForDestroy(DWORD milliseconds = 10000) {
        return WaitForSingleObject(destroyed_, milliseconds) == WAIT_OBJECT_0;
    }

private:
    static DWORD WINAPI ThreadMain(void* argument) {
        auto* self = static_cast<EngineHostWindow*>(argument);
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"EngineLibraryHost";
        RegisterClassExW(&windowClass);
        self->window_ = CreateWindowExW(0, L"EngineLibraryHost", L"Engine library host",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetEvent(self->ready_);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_APP + 2 && !message.hwnd)
                break;
            DispatchMessageW(&message);
        }
        SetWindowLongPtrW(self->window_, GWLP_USERDATA, 0);
        DestroyWindow(self->window_);
        return 0;
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<EngineHostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_APP + 1) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        }
        if (message == WM_DESTROY) {
            if (self)
                SetEvent(self->destroyed_);
            return 0;
        }
        if (message == WM_USER)
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE ready_ = nullptr;
    HANDLE destroyed_ = nullptr;
};
