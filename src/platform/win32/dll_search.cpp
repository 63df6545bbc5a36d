#include "platform/win32/dll_search.h"

#include <windows.h>

bool AllowDllsFromSystemFolderOnly() {
  // Looked up, not imported, so that a system without it still starts.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD flags);
  const auto setDefaultDllDirectories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void (*)()>(
          ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  return setDefaultDllDirectories &&
         setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}
