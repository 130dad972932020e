#pragma once

class FrameBuffer;

// Makes the frame buffer of a buffering mode, null when there is no such kind (mode 2) or
// the kind is not available in this build.
FrameBuffer* MakeFrameBuffer(int bufferingMode);

// The Direct3D kind registers its maker here; until it does, buffering mode 3 makes none.
// The maker also switches the layer module to the texture layers.
using FrameBufferMaker = FrameBuffer* (*)();
void SetDirect3DFrameBufferMaker(FrameBufferMaker maker);
