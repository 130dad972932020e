#include "framebuffer/FrameBufferFactory.h"

#include "framebuffer/FrameBufferDirect3D.h"
#include "framebuffer/FrameBufferGDI.h"

#include <new>

FrameBuffer* MakeFrameBuffer(int bufferingMode) {
    switch (bufferingMode) {
    case 1:
        return new (std::nothrow) FrameBufferGDI;
    case 3:
        return new (std::nothrow) FrameBufferDirect3D;
    default:
        return nullptr;
    }
}
