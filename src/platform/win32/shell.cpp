#include "platform/win32/shell.h"

#include <shellapi.h>

#include "platform/exceptions.h"
#include "platform/sysutils.h"
#include "platform/win32/system_function.h"

namespace {

HRESULT WINAPI OpenWithDialogOfThisWindows(HWND owner, const OPENASINFO* info) {
  // Looked up each time: it is asked for only when nothing opened a capture.
  const auto openWithDialog =
      SystemFunction<OpenWithDialogFunction>(L"shell32.dll", "SHOpenWithDialog");
  return openWithDialog ? openWithDialog(owner, info)
                        : HRESULT_FROM_WIN32(ERROR_CALL_NOT_IMPLEMENTED);
}

// The system error that a ShellExecute result of 32 or less stands for.
DWORD ShellExecuteError(INT_PTR result) {
  switch (result) {
    case 0:
    case SE_ERR_OOM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_SHARE:
      return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
      return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
      return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND:
      return ERROR_DLL_NOT_FOUND;
    default:
      // The rest are system errors already: file or path not found, access denied, bad format.
      return static_cast<DWORD>(result);
  }
}

// Excel opens no file whose full path is longer than this, drive, folders and name counted.
constexpr std::size_t kLongestPathExcelOpens = 218;

// The name the shell is given: the full path, or where that is longer than Excel takes (the shell
// itself stops at MAX_PATH), its short form if that is shorter than both the full path and
// MAX_PATH. Volumes that keep no short names give the long path back, which then goes as it is.
std::wstring OpenablePath(const std::wstring& fileName) {
  if (fileName.size() <= kLongestPathExcelOpens) return fileName;
  const std::wstring extended = ExtendedLengthPath(fileName);
  std::wstring shortPath(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ShortPathNameCall(extended.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length == 0) return fileName;
    if (length < shortPath.size()) {
      shortPath.resize(length);
      break;
    }
    shortPath.resize(length);  // the size needed, with its NUL
  }
  shortPath = OrdinaryPath(shortPath);
  return shortPath.size() < fileName.size() && shortPath.size() < MAX_PATH ? shortPath : fileName;
}

}  // namespace

ShortPathNameFunction ShortPathNameCall = &::GetShortPathNameW;
ShellExecuteFunction ShellExecuteCall = &::ShellExecuteW;
OpenWithDialogFunction OpenWithDialogCall = &OpenWithDialogOfThisWindows;

void OpenInAssociatedProgram(HWND owner, const std::wstring& fileName) {
  const std::wstring openable = OpenablePath(fileName);
  ::SetLastError(ERROR_SUCCESS);
  const INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteCall(owner, L"open", openable.c_str(), L"", L"", SW_SHOW));
  if (result > 32) return;
  // Newer Windows may ask "How do you want to open this file?" from the call itself.
  if (::GetLastError() == ERROR_CANCELLED) return;
  if (result == SE_ERR_NOASSOC) {
    OPENASINFO info{};
    info.pcszFile = openable.c_str();
    info.oaifInFlags = OAIF_ALLOW_REGISTRATION | OAIF_REGISTER_EXT | OAIF_EXEC;
    const HRESULT chosen = OpenWithDialogCall(owner, &info);
    if (SUCCEEDED(chosen) || chosen == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return;
  }
  const DWORD error = ShellExecuteError(result);
  throw EOpenError(fileName, error, SysErrorMessage(error, /*withFinalStop=*/false));
}
