#pragma once
// Functions of system DLLs that older Windows lacks, found at run time so that the program still
// starts there.

#include <windows.h>

// The function, or null where this Windows lacks it. The DLL is taken from the system folder only.
template <class Function>
Function SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = ::GetModuleHandleW(dll);
  if (!module) module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? reinterpret_cast<Function>(
                      reinterpret_cast<void (*)()>(::GetProcAddress(module, name)))
                : nullptr;
}
