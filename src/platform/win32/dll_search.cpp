/*
 * Looks up SetDefaultDllDirectories at run time and, where it exists, limits later loads by name
 * to the system folder.
 */
#include "platform/win32/dll_search.h"

#include "platform/win32/system_function.h"

bool AllowDllsFromSystemFolderOnly() {
  // Windows 8, and Windows 7 with its update.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD flags);
  const auto setDefaultDllDirectories =
      SystemFunction<SetDefaultDllDirectoriesFunction>(L"kernel32.dll", "SetDefaultDllDirectories");
  // False both when the call is missing and when it fails.
  return setDefaultDllDirectories &&
         setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}
