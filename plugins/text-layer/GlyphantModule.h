#pragma once

#include "BrackwenD3d9.h"

// The device manager that Initialize stored, or null.
d3d9::ID3d9Manager* GlyphantManager();
