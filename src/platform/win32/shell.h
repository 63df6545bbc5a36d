#pragma once
// The shell's "open" and friends, reached through one seam so that a test can see what the program
// asks of the shell.

#include <windows.h>

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND owner, LPCWSTR verb, LPCWSTR file,
                                                LPCWSTR parameters, LPCWSTR directory, INT show);

// ShellExecuteW, unless a test has put its own recorder here.
extern ShellExecuteFunction ShellExecuteCall;
