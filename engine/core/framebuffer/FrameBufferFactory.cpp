/*
 * Picks the class for a buffering mode, or an installed maker for mode 3; short memory gives null,
 * like an unknown mode.
 */
#include "framebuffer/FrameBufferFactory.h"

#include "framebuffer/FrameBufferDirect3D.h"
#include "framebuffer/FrameBufferGDI.h"

#include <atomic>
#include <new>

namespace {
std::atomic<FrameBufferMaker> direct3DMaker{nullptr};
}

void SetDirect3DFrameBufferMaker(FrameBufferMaker maker) {
    direct3DMaker = maker;
}

FrameBuffer* MakeFrameBuffer(int bufferingMode) {
    switch (bufferingMode) {
    case 1:
        return new (std::nothrow) FrameBufferGDI;
    case 3:
        // Loaded once, so the pointer tested is the pointer called.
        if (FrameBufferMaker maker = direct3DMaker.load())
            return maker();
        return new (std::nothrow) FrameBufferDirect3D;
    default:
        return nullptr;
    }
}
