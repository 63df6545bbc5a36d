#include "platform/win32/system_function.h"

#include <string>

LoadLibraryExFunction LoadLibraryExCall = &::LoadLibraryExW;
GetProcAddressFunction GetProcAddressCall = &::GetProcAddress;

HMODULE LoadSystemLibrary(const wchar_t* dll) {
  if (HMODULE module = LoadLibraryExCall(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  // Windows 7 without its loader update knows no such flag: the full path names the same DLL, and
  // its own dependencies are then looked for in its folder first.
  if (::GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
  if (length == 0 || length >= path.size()) return nullptr;
  path.resize(length);
  path += L'\\';
  path += dll;
  return LoadLibraryExCall(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
