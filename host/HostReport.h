#pragma once

// How the program tells its user what went wrong. A message box waits for a click, so it is
// shown only when someone can give one: the environment variable MORROWLIT_UNATTENDED (set to
// anything but "" or "0") says that nobody is at the screen, as on a virtual display under
// test; the text then goes to standard error instead, UTF-8, for whoever started the program.
// It always goes to the engine's error catcher as well (to the debugger output while the
// engine is not loaded), so that it is never lost.

#include <string>
#include <windows.h>

bool Unattended();

// caption null: the system's default caption.
void ReportToUser(const wchar_t* message, const wchar_t* caption);

// The system's text for an error code, without its line end; the number when it has none.
std::wstring SystemErrorText(DWORD code);
