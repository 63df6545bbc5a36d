// Opening a saved file: the shell's result, the "Open with" dialog where nothing is associated, and
// the error that names the file, seen through the shell's seams (Wine has no such dialog).
#include "platform/win32/shell.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/exceptions.h"
#include "support.h"

using namespace test_support;

namespace {

INT_PTR shellResult = 0;
DWORD shellLastError = 0;
std::vector<std::wstring> shellRequests;
HINSTANCE WINAPI ShellExecuteForTest(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  shellRequests.push_back(std::wstring(verb) + L" " + file);
  ::SetLastError(shellLastError);
  return reinterpret_cast<HINSTANCE>(shellResult);
}

struct DialogRequest {
  HWND owner;
  std::wstring file;
  bool classGiven;
  OPEN_AS_INFO_FLAGS flags;
};
HRESULT dialogResult = S_OK;
std::vector<DialogRequest> dialogRequests;
HRESULT WINAPI OpenWithDialogForTest(HWND owner, const OPENASINFO* info) {
  dialogRequests.push_back({owner, info->pcszFile, info->pcszClass != nullptr, info->oaifInFlags});
  return dialogResult;
}

TEST(OpenInAssociatedProgram, OffersOpenWithWhereNothingIsAssociatedAndNamesTheFileOtherwise) {
  ScopedSeam shell(ShellExecuteCall, &ShellExecuteForTest);
  ScopedSeam dialog(OpenWithDialogCall, &OpenWithDialogForTest);
  const HWND owner = ::GetDesktopWindow();
  const std::wstring file = L"C:\\captures\\temp7.csv";
  const HRESULT cancelled = HRESULT_FROM_WIN32(ERROR_CANCELLED);
  const struct {
    const char* what;
    INT_PTR shell;
    DWORD shellLastError;
    HRESULT dialog;
    bool dialogShown;
    std::optional<DWORD> error;  // the reason given, when the file is not opened
  } cases[] = {
      {"opened", 42, 0, S_OK, false, std::nullopt},
      {"no program, one chosen", SE_ERR_NOASSOC, 0, S_OK, true, std::nullopt},
      {"no program, the dialog cancelled", SE_ERR_NOASSOC, 0, cancelled, true, std::nullopt},
      {"no program, the shell's own dialog cancelled", SE_ERR_NOASSOC, ERROR_CANCELLED, S_OK, false,
       std::nullopt},
      {"no program, no dialog (Wine)", SE_ERR_NOASSOC, 193, E_NOTIMPL, true, ERROR_NO_ASSOCIATION},
      {"no program, a Windows without the dialog", SE_ERR_NOASSOC, 0,
       HRESULT_FROM_WIN32(ERROR_CALL_NOT_IMPLEMENTED), true, ERROR_NO_ASSOCIATION},
      {"no program, the dialog fails", SE_ERR_NOASSOC, 0, E_FAIL, true, ERROR_NO_ASSOCIATION},
      {"the file is gone", ERROR_FILE_NOT_FOUND, 0, S_OK, false, ERROR_FILE_NOT_FOUND},
      {"access denied", SE_ERR_ACCESSDENIED, 0, S_OK, false, ERROR_ACCESS_DENIED},
      {"out of memory", 0, 0, S_OK, false, ERROR_NOT_ENOUGH_MEMORY},
      {"a sharing violation", SE_ERR_SHARE, 0, S_OK, false, ERROR_SHARING_VIOLATION},
      {"an incomplete association", SE_ERR_ASSOCINCOMPLETE, 0, S_OK, false, ERROR_NO_ASSOCIATION},
      {"DDE failed", SE_ERR_DDEFAIL, 0, S_OK, false, ERROR_DDE_FAIL},
      {"a DLL missing", SE_ERR_DLLNOTFOUND, 0, S_OK, false, ERROR_DLL_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shellResult = c.shell;
    shellLastError = c.shellLastError;
    dialogResult = c.dialog;
    shellRequests.clear();
    dialogRequests.clear();
    std::optional<DWORD> error;
    try {
      OpenInAssociatedProgram(owner, file);
    } catch (const EOpenError& failure) {
      error = failure.LastError();
      EXPECT_EQ(failure.Message(), L"Saved " + file + L", but cannot open it: " +
                                       SysErrorMessage(failure.LastError(), false));
      EXPECT_EQ(failure.FailedCall(), "ShellExecuteW");
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(shellRequests, std::vector<std::wstring>{L"open " + file});
    ASSERT_EQ(dialogRequests.size(), c.dialogShown ? 1u : 0u);
    if (c.dialogShown) {
      EXPECT_EQ(dialogRequests[0].owner, owner);
      EXPECT_EQ(dialogRequests[0].file, file);
      EXPECT_FALSE(dialogRequests[0].classGiven);
      EXPECT_EQ(dialogRequests[0].flags & OAIF_EXEC, OAIF_EXEC) << "the chosen program opens it";
    }
  }
}

// The report's text: the system's own, on one line, its final full stop left to the report.
TEST(SysErrorMessage, IsTheSystemsTextOnOneLine) {
  for (const DWORD error : {DWORD{ERROR_NO_ASSOCIATION}, DWORD{ERROR_ACCESS_DENIED}}) {
    SCOPED_TRACE(error);
    const std::wstring text = SysErrorMessage(error);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_NE(text.back(), L' ');
    const std::wstring withoutStop = SysErrorMessage(error, false);
    EXPECT_EQ(std::wstring(L".\u3002").find(withoutStop.back()), std::wstring::npos);
    EXPECT_EQ(withoutStop.size() + 1, text.size()) << "one full stop less";
    EXPECT_EQ(text.rfind(withoutStop, 0), 0u) << "the same text";
  }
  EXPECT_EQ(SysErrorMessage(0x2000FFFF), L"error 536936447") << "a code the system has no text for";
}

}  // namespace
