#pragma once

#include <atomic>
#include <windows.h>

// Base of the engine's worker thread. Every operation goes through the table so that a
// subclass may replace any of them; the slot order is fixed.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Stops and joins a thread that is still started (see StopAtDestruction). By then the
    // subclass's part is gone and the object's table is this class's again: a thread that
    // has not yet reached Run would call the abstract slot. A subclass whose object may go
    // while its thread starts stops the thread in its own destructor (ScripterModule does).
    ~Thread();

    virtual void Run() = 0;
    virtual void Start();
    virtual void Stop();
    virtual void Execute();
    virtual void RequestStop();
    virtual bool Reserved5(int);
    virtual bool IsRunning();
    virtual bool KeepRunning();
    virtual void OnBegin();
    virtual void OnEnd();

    HANDLE Handle() const { return handle_; }

protected:
    // Stop for destructors. While the library is being detached it only asks the thread to
    // stop and lets go of its handle: waiting under the loader lock would never end, and the
    // thread may be the one detaching the library.
    void StopAtDestruction();

private:
    static unsigned __stdcall ThreadEntry(void* thread);

    // Written and read on two threads.
    std::atomic<bool> running_{false};
    std::atomic<bool> keepRunning_{false};
    HANDLE handle_ = nullptr;
    // The running thread keeps the module holding this code loaded, and lets go of it as
    // its last act: a FreeLibrary meanwhile cannot unmap the code under it.
    HMODULE moduleReference_ = nullptr;
};
