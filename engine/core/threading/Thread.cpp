/*
 * Runs a subclass's Run on a thread of its own, or on the caller's through Execute. Start joins an
 * earlier thread before making a new one. Stop only clears a flag and waits, so a looping Run has
 * to poll KeepRunning.
 */
#include "threading/Thread.h"

#include "state/EngineModule.h"

#include <process.h>

Thread::~Thread() { StopAtDestruction(); }

void Thread::StopAtDestruction() {
    if (!handle_)
        return;
    RequestStop();
    if (!EngineDetaching())
        WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
}

void Thread::Start() {
    Stop();
    // Before the thread exists, so that a stop requested before it begins is not lost.
    keepRunning_ = true;
    // A program that holds this code itself is never unloaded: no reference then.
    const auto code = reinterpret_cast<LPCWSTR>(&Thread::ThreadEntry);
    HMODULE reference = nullptr;
    // The first lookup adds no reference, so the program's own module leaves nothing to free; only
    // the last call takes one.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            code, &reference) ||
        reference == GetModuleHandleW(nullptr) ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, code, &reference))
        reference = nullptr;
    moduleReference_ = reference;
    handle_ = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &Thread::ThreadEntry, this, 0, nullptr));
    // No thread exists to give up the reference, so it is released here.
    if (!handle_) {
        keepRunning_ = false;
        moduleReference_ = nullptr;
        if (reference)
            FreeLibrary(reference);
    }
}

// Not for the thread itself, which would wait for its own end.
void Thread::Stop() {
    if (!handle_)
        return;
    RequestStop();
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
}

void Thread::Execute() {
    keepRunning_ = true;
    OnBegin();
    Run();
    OnEnd();
}

void Thread::RequestStop() { keepRunning_ = false; }
bool Thread::Reserved5(int) { return true; }
bool Thread::IsRunning() { return running_; }
bool Thread::KeepRunning() { return keepRunning_; }
void Thread::OnBegin() { running_ = true; }
void Thread::OnEnd() { running_ = false; }

unsigned __stdcall Thread::ThreadEntry(void* argument) {
    Thread* thread = static_cast<Thread*>(argument);
    // Kept in a local so that nothing after OnEnd reads the object.
    const HMODULE reference = thread->moduleReference_;
    thread->OnBegin();
    thread->Run();
    thread->OnEnd();
    // Frees and exits in one call: after a plain FreeLibrary the code to return to might be
    // unmapped.
    if (reference)
        FreeLibraryAndExitThread(reference, 0);
    _endthreadex(0);
    return 0;
}
