#pragma once

#include <windows.h>

// The game window: class and single-instance mutex "wrenhall", title "Morrowlit Ver1.02".
extern const wchar_t MainWindowClassName[];
extern const wchar_t MainWindowTitle[];

// Client size of the main window; the display-size rule may shrink it before the window is
// made. The engine's frame stays 1280 x 720 and is scaled into it.
extern int ClientWidth;
extern int ClientHeight;
extern HINSTANCE ProgramInstance;
extern HWND MainWindow;

ATOM RegisterMainWindowClass();
// Applies the display-size rule (with its warning) to ClientWidth and ClientHeight.
void FitClientToScreen();
HWND CreateMainWindow();
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
