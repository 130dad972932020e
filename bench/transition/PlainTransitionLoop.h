#pragma once

// The floor of the transition benchmark: a plain Direct3D 9 loop on the window that draws the
// scene of the benchmark's scripter module and each segment's transition by hand.

#include "PlainDevice.h"
#include "TransitionBenchShared.h"

#include <d3d9.h>
#include <vector>
#include <windows.h>

// It has a window of its own on the calling thread, of the engine's client size, shown only
// while it runs: the engine's window then lies beneath it, waiting, and is not covered while
// the engine draws.
class PlainTransitionLoop {
public:
    ~PlainTransitionLoop();

    // Makes the window and the device; false when they cannot be made.
    bool Open();
    // Runs segments [first, first + count) of the run as the engine's session runs them;
    // false when the device could not be made ready.
    bool Run(TransitionBenchRun& run, int first, int count);
    // Releases the device and what it holds and destroys the window.
    void Close();

private:
    struct Transition {
        bool active = false;
        bool started = false;
        int32_t type = -1;
        DWORD startTime = 0;
    };

    void DrawQuad(IDirect3DTexture9* texture, float u, float v, D3DCOLOR colour);
    void DrawOldScene(uint8_t alpha);
    void MarkShape();
    void DrawStencilEffect(int32_t type, int32_t phase);
    void TakeSnapshot();
    bool MakeSnapshot();
    void ReleaseSnapshot();
    void RunSegments(TransitionBenchRun& run, int first, int count);

    HWND window_ = nullptr;
    IDirect3D9* direct3D_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DTexture9* picture_ = nullptr;
    // The starting picture: a copy of the back buffer, as the engine's snapshot is.
    IDirect3DTexture9* snapshot_ = nullptr;
    IDirect3DSurface9* snapshotSurface_ = nullptr;
    std::vector<RECT> shape_;
    std::vector<PlainVertex> vertices_;
};
