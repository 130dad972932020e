#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <windows.h>

class FrameBuffer;
struct LayerRecord;

// The display exports' process-wide state. The frame thread reads the frame buffer and
// the layers while the program's thread may replace them: both do so holding RootLayerLock.
struct DisplayState {

    std::atomic<HWND> window{nullptr};
    std::atomic<FrameBuffer*> frameBuffer{nullptr};
    std::atomic<LayerRecord*> rootLayer{nullptr};
    std::atomic<LayerRecord*> borderLayer{nullptr};
    std::atomic<int32_t> frameWidth{0};
    std::atomic<int32_t> frameHeight{0};
    std::atomic<int32_t> requestedWindowMode{-1};
    std::atomic<int32_t> requestedBufferingMode{-1};
    std::atomic<int32_t> requestedEnlargeMode{-1};
    std::atomic<int32_t> currentWindowMode{-1};
    std::atomic<int32_t> currentBufferingMode{-1};
    std::atomic<int32_t> currentEnlargeMode{-1};
    std::atomic<bool> cursorHidden{false};
    // The class cursor before SetMouseCursor replaced it; it may itself be null, so whether
    // it was replaced is kept apart.
    HCURSOR savedClassCursor = nullptr;
    bool classCursorReplaced = false;
};

extern DisplayState TheDisplayState;

// Held briefly by readers of the frame buffer that run without RootLayerLock (the input and
// cursor exports on the program's thread), so the frame buffer cannot go while they read it.
// Taken after RootLayerLock.
std::recursive_mutex& FrameBufferAccess();

// Whether the calling thread holds RootLayerLock, through the engine or directly.
bool CurrentThreadHoldsRootLayerLock();

// RootLayerLock is not fair: a frame loop that releases it and takes it again at once (a
// frame longer than its slot leaves no pause) would keep a waiting thread out for good. The
// window's thread takes it through WindowThreadLock; threads of a module enter its critical
// section directly. The frame loop calls LetWaitingThreadsIn where it has let it go, so that
// a thread waiting for it then, of either kind, goes first.
class WindowThreadLock {
public:
    WindowThreadLock();
    ~WindowThreadLock();
    WindowThreadLock(const WindowThreadLock&) = delete;
    WindowThreadLock& operator=(const WindowThreadLock&) = delete;
};
void LetWaitingThreadsIn();

// Deletes the frame buffer with its border layer (first, since the frame buffer made it)
// and clears every value that named them. Takes RootLayerLock.
void DeleteFrameBuffer();
