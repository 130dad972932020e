#pragma once

// How the program tells its user what went wrong. A message box waits for a click, so it is
// shown only when someone can give one: the environment variable MORROWLIT_UNATTENDED (set to
// anything but "" or "0") says that nobody is at the screen, as on a virtual display under
// test. The text always goes to the engine's error catcher as well (to the debugger output
// while the engine is not loaded), so that it is never lost.

bool Unattended();

// caption null: the system's default caption.
void ReportToUser(const wchar_t* message, const wchar_t* caption);
