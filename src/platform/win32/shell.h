#pragma once
// The shell's "open" and friends, reached through one seam so that a test can see what the program
// asks of the shell.

#include <windows.h>

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND owner, LPCSTR verb, LPCSTR file,
                                                LPCSTR parameters, LPCSTR directory, INT show);

// ShellExecuteA, unless a test has put its own recorder here.
extern ShellExecuteFunction ShellExecuteCall;
