/*
 * Sends commands to a layer through its Invoke entry and reads the answers back. Pointers travel
 * as intptr_t, both as arguments and as results. CursorOf passes the addresses of its own locals
 * to be filled in, and records a test failure unless the answer is 1.
 */
#pragma once

// Commands sent to a text layer as a scripter module sends them.
#include "BrackwenLayer.h"

#include <gtest/gtest.h>
#include <windows.h>

inline intptr_t Call(LayerRecord* layer, const wchar_t* command, intptr_t a = 0, intptr_t b = 0) {
    return layer->Invoke(layer, command, a, b);
}
inline intptr_t Call(LayerRecord* layer, const wchar_t* command, const wchar_t* text) {
    return Call(layer, command, reinterpret_cast<intptr_t>(text));
}

inline const wchar_t* TextOf(LayerRecord* layer) {
    return reinterpret_cast<const wchar_t*>(Call(layer, LAYER_COMMAND_GET_TEXT));
}

inline POINT CursorOf(LayerRecord* layer) {
    int32_t x = -1, y = -1;
    EXPECT_EQ(Call(layer, LAYER_COMMAND_GET_TEXT_POS, reinterpret_cast<intptr_t>(&x),
                   reinterpret_cast<intptr_t>(&y)),
              1);
    return {x, y};
}
