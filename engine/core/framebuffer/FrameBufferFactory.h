#pragma once

class FrameBuffer;

// Makes the frame buffer of a buffering mode, null when there is no such kind (mode 2). The
// Direct3D kind makes the texture layers the layer module as it is created.
FrameBuffer* MakeFrameBuffer(int bufferingMode);

// Replaces the maker of the Direct3D kind, so that a test can stand a recording frame buffer
// in its place; null restores the real one.
using FrameBufferMaker = FrameBuffer* (*)();
void SetDirect3DFrameBufferMaker(FrameBufferMaker maker);
