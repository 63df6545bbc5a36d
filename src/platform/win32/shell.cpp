#include "platform/win32/shell.h"

#include <shellapi.h>

#include "platform/exceptions.h"
#include "platform/win32/system_function.h"

namespace {

HRESULT WINAPI OpenWithDialogOfThisWindows(HWND owner, const OPENASINFO* info) {
  static const auto openWithDialog =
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

}  // namespace

ShellExecuteFunction ShellExecuteCall = &::ShellExecuteW;
OpenWithDialogFunction OpenWithDialogCall = &OpenWithDialogOfThisWindows;

void OpenInAssociatedProgram(HWND owner, const std::wstring& fileName) {
  ::SetLastError(ERROR_SUCCESS);
  const INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteCall(owner, L"open", fileName.c_str(), L"", L"", SW_SHOW));
  if (result > 32) return;
  // Newer Windows may ask "How do you want to open this file?" from the call itself.
  if (::GetLastError() == ERROR_CANCELLED) return;
  if (result == SE_ERR_NOASSOC) {
    OPENASINFO info{};
    info.pcszFile = fileName.c_str();
    info.oaifInFlags = OAIF_ALLOW_REGISTRATION | OAIF_REGISTER_EXT | OAIF_EXEC;
    const HRESULT chosen = OpenWithDialogCall(owner, &info);
    if (SUCCEEDED(chosen) || chosen == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return;
  }
  const DWORD error = ShellExecuteError(result);
  throw EOpenError(fileName, error, SysErrorMessage(error, /*withFinalStop=*/false));
}
