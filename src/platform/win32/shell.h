#pragma once
// Opening a file in the program the desktop associates with it, and saying so when nothing opens
// it. The shell's calls go through seams, so that a test can see what the program asks of it.

#include <shlobj.h>
#include <windows.h>

#include <string>

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND owner, LPCWSTR verb, LPCWSTR file,
                                                LPCWSTR parameters, LPCWSTR directory, INT show);
// ShellExecuteW, unless a test has put its own recorder here.
extern ShellExecuteFunction ShellExecuteCall;

using OpenWithDialogFunction = HRESULT(WINAPI*)(HWND owner, const OPENASINFO* info);
// SHOpenWithDialog (Vista and later), found at run time; where this Windows lacks it, a stand-in
// that fails. A test may put its own here.
extern OpenWithDialogFunction OpenWithDialogCall;

using ShortPathNameFunction = DWORD(WINAPI*)(LPCWSTR longPath, LPWSTR shortPath, DWORD size);
// GetShortPathNameW, unless a test has put its own here: a volume may keep no short names.
extern ShortPathNameFunction ShortPathNameCall;

// Asks the shell to "open" the file (owner window, no parameters or directory, SW_SHOW), which
// returns without waiting for the program. A path longer than Excel opens (218 characters; the
// shell and most programs stop at MAX_PATH) is handed over in its short form where that is
// shorter, to the "Open with" dialog too; error messages name the full path. The owner
// is null where the dialogs must stand alone (no window shown yet). Where no program is associated
// with the file's kind, offers the system's "Open with" dialog; a cancel there is the user's
// answer. Throws EOpenError, naming the file and the system's reason, when the file was not opened
// otherwise.
void OpenInAssociatedProgram(HWND owner, const std::wstring& fileName);
