// The scripter module's exports: the engine calls Initialize on the program's thread, then
// UpdateFrame once per frame and Terminate on its frame thread; the input handlers run on the
// program's thread.

#include "Game.h"

#include "BrackwenInput.h"

#include <windows.h>

namespace {
Game game;
}

extern "C" {

int __cdecl Initialize(intptr_t, LayerRecord* root) {
    return game.Initialize(root) ? 1 : 0;
}

void __cdecl Terminate() {
    game.Terminate();
}

int __cdecl UpdateFrame() {
    return game.UpdateFrame() ? 1 : 0;
}

void __cdecl OnMouseDown(int flags, int, int) {
    // Shift and Ctrl changes come here too, without the left button.
    if (flags & MouseKeyLeft)
        game.RequestAdvance();
}

void __cdecl OnMouseUp(int, int, int) {}
void __cdecl OnMouseMove(int, int) {}
void __cdecl OnMouseWheel(int) {}

void __cdecl OnKeyDown(int key) {
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        game.RequestAdvance();
        break;
    case 'C':
        game.RequestCapture();
        break;
    case 'D':
        game.RequestOverlay();
        break;
    case VK_ESCAPE:
        game.RequestExit();
        break;
    default:
        break;
    }
}

void __cdecl OnKeyUp(int) {}

void __cdecl OnExit() {
    game.RequestExit();
}
}
