#pragma once

// What the host tests share about running the game's program with the sample game: its
// environments, driving its window, and how a game ends as it should.

#include "GameProcess.h"

#include <gtest/gtest.h>
#include <windows.h>

const wchar_t Program[] = L"Morrowlit.exe";
// Nobody is at the virtual display: no message box may wait for a click.
const GameProcess::Environment Unattended = {{L"MORROWLIT_UNATTENDED", L"1"},
                                             {L"MORROWLIT_AUTOPLAY", L"0"}};
const GameProcess::Environment Autoplay = {{L"MORROWLIT_UNATTENDED", L"1"},
                                           {L"MORROWLIT_AUTOPLAY", L"1"}};
// A player at the screen, who answers message boxes.
const GameProcess::Environment Attended = {{L"MORROWLIT_UNATTENDED", L"0"},
                                           {L"MORROWLIT_AUTOPLAY", L"0"}};
constexpr DWORD Patience = 30000;

inline void Press(HWND window, UINT message, WPARAM key) {
    PostMessageW(window, message, key, message == WM_SYSKEYDOWN ? 0x20000001 : 1);
}

inline SIZE ClientSize(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The game ended as a game should: by itself, with 0, having given back every layer.
inline void ExpectCleanEnd(const GameProcess& game) {
    EXPECT_TRUE(game.Ended());
    EXPECT_EQ(0u, game.Crash());
    EXPECT_EQ(0u, game.ExitCode()) << game.Output();
    EXPECT_TRUE(game.Saw("Sample:ended with 0 layers live")) << game.Output();
}

inline bool NoFrameBuffer(const GameProcess& game) {
    return game.Saw("Sample:no root layer");
}
