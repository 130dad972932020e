#pragma once

#include <functional>
#include <windows.h>

// Calls that touch the program's window from the engine: SetWindowPos, SetWindowLongW of the
// styles, and anything else that sends a message to the window and waits for its thread.
//
// The window's thread answers such messages only while it is free, and it may be waiting for
// RootLayerLock (NotifyFrameBuffer, or an input handler of the script). A thread that holds
// RootLayerLock therefore never waits for the window's thread: its window work is queued and
// WM_USER is posted, and the window's thread runs the queue, in order, at the start of its
// next NotifyFrameBuffer, holding RootLayerLock, that is, between two frames.
//
// Work must capture what it needs by value (the window, the values to set), or name the
// object it uses as its owner, which calls Forget before it goes.
class WindowCalls {
public:
    using Work = std::function<void()>;

    // Runs the work now when the calling thread may wait for the window's thread (it is that
    // thread, or it does not hold RootLayerLock), else queues it for the window's thread.
    // Work queued earlier runs first in either case. True when the work ran before returning.
    static bool Run(HWND window, Work work, const void* owner = nullptr);

    // Whether the calling thread may wait for the window's thread now.
    static bool MayWaitFor(HWND window);

    // Runs the queued work; does nothing off the thread of the window it was queued for.
    // NotifyFrameBuffer calls it.
    static void RunQueued();

    // Drops the queued work of an owner that goes away.
    static void Forget(const void* owner);

    // Whether work is waiting for the window's thread.
    static bool Pending();
};
