#pragma once

class FrameBuffer;

// Makes the frame buffer of a buffering mode, null when there is no such kind (mode 2). The
// Direct3D kind makes the texture layers the layer module as it is created.
FrameBuffer* MakeFrameBuffer(int bufferingMode);

// Tests put a frame buffer of their own in place of the Direct3D kind; null restores it.
using FrameBufferMaker = FrameBuffer* (*)();
void SetDirect3DFrameBufferMaker(FrameBufferMaker maker);
