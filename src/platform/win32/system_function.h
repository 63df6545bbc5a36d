#pragma once
// Functions of system DLLs that older Windows lacks, found at run time so that the program still
// starts there.

#include <windows.h>

// Loads a DLL of the system folder by name, never from anywhere else. Null when it cannot.
HMODULE LoadSystemLibrary(const wchar_t* dll);

// LoadLibraryExW, unless a test has put its own here to stand for an older Windows.
using LoadLibraryExFunction = HMODULE(WINAPI*)(LPCWSTR fileName, HANDLE reserved, DWORD flags);
extern LoadLibraryExFunction LoadLibraryExCall;

// GetProcAddress, unless a test has put its own here to see which functions are looked up.
using GetProcAddressFunction = FARPROC(WINAPI*)(HMODULE module, LPCSTR name);
extern GetProcAddressFunction GetProcAddressCall;

// The function, or null where this Windows lacks it. The DLL is taken from the system folder only.
template <class Function>
Function SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = ::GetModuleHandleW(dll);
  if (!module) module = LoadSystemLibrary(dll);
  return module ? reinterpret_cast<Function>(
                      reinterpret_cast<void (*)()>(GetProcAddressCall(module, name)))
                : nullptr;
}
