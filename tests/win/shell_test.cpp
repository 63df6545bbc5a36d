// Opening a saved file: the shell's result, the "Open with" dialog where nothing is associated, and
// the error that names the file, seen through the shell's seams (Wine has no such dialog).
#include "platform/win32/shell.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/win32/system_function.h"
#include "support.h"

using namespace test_support;

namespace {

// ShellExecuteW returns an int disguised as an HINSTANCE: above 32 means success, and 32 or below
// is an SE_ERR code or 0.
INT_PTR shellResult = 0;
std::optional<DWORD> shellLastError;  // none: the shell leaves the last error alone
// Each shell call is recorded as its verb and file joined by a space, so a test can check both the
// verb and the path handed over.
std::vector<std::wstring> shellRequests;
// Records the call, sets the last error only when the case gives one, and returns the case's
// result as the shell's.
HINSTANCE WINAPI ShellExecuteForTest(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  shellRequests.push_back(std::wstring(verb) + L" " + file);
  if (shellLastError) ::SetLastError(*shellLastError);
  return reinterpret_cast<HINSTANCE>(shellResult);
}

// These flags let the chosen program be registered for the extension and also run it on the file.
constexpr OPEN_AS_INFO_FLAGS kDialogFlags = OAIF_ALLOW_REGISTRATION | OAIF_REGISTER_EXT | OAIF_EXEC;

// Only whether a class was passed is kept, because the tests only check that none is given.
struct DialogRequest {
  HWND owner;
  std::wstring file;
  bool classGiven;
  OPEN_AS_INFO_FLAGS flags;
};
HRESULT dialogResult = S_OK;
std::vector<DialogRequest> dialogRequests;
// Stands in for SHOpenWithDialog: it records what it was asked and returns the case's HRESULT.
HRESULT WINAPI OpenWithDialogForTest(HWND owner, const OPENASINFO* info) {
  dialogRequests.push_back({owner, info->pcszFile, info->pcszClass != nullptr, info->oaifInFlags});
  return dialogResult;
}

// A cancel counts as no error, whether it came from our dialog or from the shell's own; other
// failures become EOpenError with a Win32 code mapped from the SE_ERR result.
TEST(OpenInAssociatedProgram, OffersOpenWithWhereNothingIsAssociatedAndNamesTheFileOtherwise) {
  ScopedSeam shell(ShellExecuteCall, &ShellExecuteForTest);
  ScopedSeam dialog(OpenWithDialogCall, &OpenWithDialogForTest);
  const HWND owner = ::GetDesktopWindow();
  const std::wstring file = L"C:\\captures\\temp7.csv";
  // The HRESULT the dialog returns when the user closes it without choosing.
  const HRESULT cancelled = HRESULT_FROM_WIN32(ERROR_CANCELLED);
  const struct {
    const char* what;
    INT_PTR shell;
    std::optional<DWORD> shellLastError;
    HRESULT dialog;
    bool dialogShown;
    std::optional<DWORD> error;  // the reason given, when the file is not opened
  } cases[] = {
      {"no program, a cancel left over from before", SE_ERR_NOASSOC, std::nullopt, E_NOTIMPL, true,
       ERROR_NO_ASSOCIATION},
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
      {"DDE timed out", SE_ERR_DDETIMEOUT, 0, S_OK, false, ERROR_DDE_FAIL},
      {"DDE busy", SE_ERR_DDEBUSY, 0, S_OK, false, ERROR_DDE_FAIL},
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
    ::SetLastError(ERROR_CANCELLED);  // what an earlier call may have left
    try {
      OpenInAssociatedProgram(owner, file);
    } catch (const EOpenError& failure) {
      // Stays empty when nothing is thrown, which covers both opened and cancelled.
      error = failure.LastError();
      // The message names the full file and the system text without its final full stop.
      EXPECT_EQ(failure.Message(), L"Saved " + file + L", but cannot open it: " +
                                       SysErrorMessage(failure.LastError(), false));
      EXPECT_EQ(failure.FailedCall(), "ShellExecuteW");
    }
    EXPECT_EQ(error, c.error);
    // Each case makes exactly one "open" request, even when the dialog follows it.
    EXPECT_EQ(shellRequests, std::vector<std::wstring>{L"open " + file});
    // ASSERT stops the case before dialogRequests[0] is read when no dialog was recorded.
    ASSERT_EQ(dialogRequests.size(), c.dialogShown ? 1u : 0u);
    if (c.dialogShown) {
      EXPECT_EQ(dialogRequests[0].owner, owner);
      EXPECT_EQ(dialogRequests[0].file, file);
      // The dialog is given only the file, not a file class.
      EXPECT_FALSE(dialogRequests[0].classGiven);
      EXPECT_EQ(dialogRequests[0].flags, kDialogFlags)
          << "the chosen program opens it, and may become the one for .csv";
    }
  }
}

// Stands in for GetProcAddress, handing out the test's dialog for shell32's SHOpenWithDialog and
// passing every other lookup through.
FARPROC WINAPI GetProcAddressFindingTheTestsDialog(HMODULE module, LPCSTR name) {
  // Names whose high word is zero are ordinals, not strings, so a std::string is built only from
  // real names.
  if (module == ::GetModuleHandleW(L"shell32.dll") && HIWORD(reinterpret_cast<ULONG_PTR>(name)) &&
      std::string(name) == "SHOpenWithDialog") {
    // The cast goes through a plain function pointer because the dialog's signature differs from
    // FARPROC.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&OpenWithDialogForTest));
  }
  return ::GetProcAddress(module, name);
}
// Fails the SHOpenWithDialog lookup in any module the way GetProcAddress does: nullptr with
// ERROR_PROC_NOT_FOUND.
FARPROC WINAPI GetProcAddressOfAWindowsWithoutTheDialog(HMODULE module, LPCSTR name) {
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) && std::string(name) == "SHOpenWithDialog") {
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return ::GetProcAddress(module, name);
}

// The dialog is shell32's SHOpenWithDialog, looked up at run time; a Windows without it gets the
// message.
TEST(OpenInAssociatedProgram, FindsTheOpenWithDialogInShell32) {
  ScopedSeam shell(ShellExecuteCall, &ShellExecuteForTest);
  shellResult = SE_ERR_NOASSOC;
  shellLastError = 0;
  const std::wstring file = L"C:\\captures\\temp8.csv";
  {
    // OpenWithDialogCall has no seam in this test, so the fake dialog can only be reached through
    // this lookup; the inner scope ends it before the failing lookup below.
    ScopedSeam lookup(GetProcAddressCall, &GetProcAddressFindingTheTestsDialog);
    dialogResult = S_OK;
    dialogRequests.clear();
    EXPECT_NO_THROW(OpenInAssociatedProgram(nullptr, file));
    ASSERT_EQ(dialogRequests.size(), 1u);
    EXPECT_EQ(dialogRequests[0].file, file);
    EXPECT_EQ(dialogRequests[0].flags, kDialogFlags);
  }
  // With the lookup failing, SE_ERR_NOASSOC becomes the ERROR_NO_ASSOCIATION error rather than a
  // dialog.
  ScopedSeam lookup(GetProcAddressCall, &GetProcAddressOfAWindowsWithoutTheDialog);
  try {
    OpenInAssociatedProgram(nullptr, file);
    ADD_FAILURE() << "no error";
  } catch (const EOpenError& failure) {
    EXPECT_EQ(failure.LastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  }
}

std::wstring shortPath;  // empty: the call fails
// Answers like GetShortPathNameW: 0 on failure, the size needed including the terminator when the
// buffer is too small, and the length without it on success.
DWORD WINAPI ShortPathForTest(LPCWSTR longPath, LPWSTR result, DWORD size) {
  EXPECT_EQ(std::wstring(longPath, 4), L"\\\\?\\") << "any length of path";
  if (shortPath.empty()) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // A 263-character short form with a 261-character buffer returns 264, asking the caller for a
  // bigger buffer.
  if (shortPath.size() >= size) return static_cast<DWORD>(shortPath.size() + 1);
  shortPath.copy(result, size);
  result[shortPath.size()] = L'\0';
  return static_cast<DWORD>(shortPath.size());
}

// Excel opens no path longer than 218 characters, the shell and most programs none of MAX_PATH or
// more: a longer path's short form is handed over where that is shorter, to the shell and to the
// "Open with" dialog alike. The message still names the full path.
TEST(OpenInAssociatedProgram, HandsOverTheShortFormOfAPathTooLongToOpen) {
  ScopedSeam shell(ShellExecuteCall, &ShellExecuteForTest);
  ScopedSeam dialog(OpenWithDialogCall, &OpenWithDialogForTest);
  ScopedSeam shortName(ShortPathNameCall, &ShortPathForTest);
  shellLastError = 0;
  dialogResult = S_OK;
  // The folder is 204 characters long: "C:\", 200 d's and a backslash.
  const std::wstring folder = L"C:\\" + std::wstring(200, L'd') + L"\\";
  // Pads the file name with f's so that the whole path is exactly length characters: named(218) is
  // 204 + 10 + 4.
  const auto named = [&folder](std::size_t length) {
    return folder + std::wstring(length - folder.size() - 4, L'f') + L".csv";
  };
  const std::wstring excelsLongest = named(218), pastExcel = named(219);
  const std::wstring atTheLimit = named(MAX_PATH), justUnder = named(MAX_PATH - 1);
  // The 24-character short form that the long C: paths are given.
  const std::wstring shortOne = L"C:\\DDDDDD~1\\FFFFFF~1.CSV";
  const std::wstring shortOnShare = L"\\\\server\\share\\DDDDDD~1\\FFFFFF~1.CSV";
  const std::wstring onShare = L"\\\\server\\share\\" + std::wstring(300, L'd') + L"\\temp1.csv";
  // 263 characters, past MAX_PATH, so this short form cannot be opened either.
  const std::wstring longShortOne = L"C:\\" + std::wstring(MAX_PATH, L'S');
  // Exactly MAX_PATH (3 + 257) characters; the case using it expects the long path, so MAX_PATH
  // counts as too long.
  const std::wstring shortOfMaxPath = L"C:\\" + std::wstring(MAX_PATH - 3, L'S');
  // Longer than the path it stands for, as short names of short names that are not 8.3 can be.
  const std::wstring longerThanThePath = L"C:\\" + std::wstring(230, L'S');
  // shortForm is what the fake returns, with an empty one meaning failure; opened is the path
  // expected in both the shell and the dialog request.
  const struct {
    const char* what;
    std::wstring file, shortForm, opened;
  } cases[] = {
      {"short: as it is", L"C:\\d\\temp1.csv", L"C:\\D\\TEMP1~1.CSV", L"C:\\d\\temp1.csv"},
      {"218, as long as Excel takes: as it is", excelsLongest, L"\\\\?\\" + shortOne,
       excelsLongest},
      {"219: the short form", pastExcel, L"\\\\?\\" + shortOne, shortOne},
      {"MAX_PATH - 1: the short form", justUnder, L"\\\\?\\" + shortOne, shortOne},
      {"MAX_PATH: the short form", atTheLimit, L"\\\\?\\" + shortOne, shortOne},
      {"on a share: the short form", onShare, L"\\\\?\\UNC\\server\\share\\DDDDDD~1\\FFFFFF~1.CSV",
       shortOnShare},
      {"219, no short names on the volume", pastExcel, L"\\\\?\\" + pastExcel, pastExcel},
      {"MAX_PATH, no short names on the volume", atTheLimit, L"\\\\?\\" + atTheLimit, atTheLimit},
      {"219, a short form longer than the path", pastExcel, L"\\\\?\\" + longerThanThePath,
       pastExcel},
      {"a short form too long itself", atTheLimit, L"\\\\?\\" + longShortOne, atTheLimit},
      {"a short form of exactly MAX_PATH", named(MAX_PATH + 40), L"\\\\?\\" + shortOfMaxPath,
       named(MAX_PATH + 40)},
      {"no short form to be had", atTheLimit, L"", atTheLimit},
  };
  for (const auto& c : cases) {
    // Each path is run twice: once opened directly, and once with SE_ERR_NOASSOC so that it
    // reaches the dialog, which must receive the same path.
    for (const INT_PTR result : {INT_PTR{42}, INT_PTR{SE_ERR_NOASSOC}}) {
      SCOPED_TRACE(testing::Message() << c.what << (result == 42 ? "" : ", by the dialog"));
      shellResult = result;
      shortPath = c.shortForm;
      shellRequests.clear();
      dialogRequests.clear();
      OpenInAssociatedProgram(nullptr, c.file);
      EXPECT_EQ(shellRequests, std::vector<std::wstring>{L"open " + c.opened});
      ASSERT_EQ(dialogRequests.size(), result == 42 ? 0u : 1u);
      if (!dialogRequests.empty()) {
        EXPECT_EQ(dialogRequests[0].file, c.opened);
      }
    }
  }
  // This failure comes after the short form was handed over, yet the message must name atTheLimit
  // in full.
  shellResult = SE_ERR_FNF;
  shortPath = L"\\\\?\\" + shortOne;
  try {
    OpenInAssociatedProgram(nullptr, atTheLimit);
    ADD_FAILURE() << "no error";
  } catch (const EOpenError& failure) {
    EXPECT_EQ(failure.Message(), L"Saved " + atTheLimit + L", but cannot open it: " +
                                     SysErrorMessage(ERROR_FILE_NOT_FOUND, false));
  }
}

// The report's text: the system's own, on one line, its final full stop left to the report.
TEST(SysErrorMessage, IsTheSystemsTextOnOneLine) {
  for (const DWORD error : {DWORD{ERROR_NO_ASSOCIATION}, DWORD{ERROR_ACCESS_DENIED}}) {
    SCOPED_TRACE(error);
    const std::wstring text = SysErrorMessage(error);
    ASSERT_FALSE(text.empty());
    // No line breaks anywhere in the text.
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_NE(text.back(), L' ');
    const std::wstring withoutStop = SysErrorMessage(error, false);
    // The shortened text ends in neither an ASCII full stop nor an ideographic full stop (U+3002).
    EXPECT_EQ(std::wstring(L".\u3002").find(withoutStop.back()), std::wstring::npos);
    EXPECT_EQ(withoutStop.size() + 1, text.size()) << "one full stop less";
    // rfind with position 0 returns 0 only when text starts with withoutStop.
    EXPECT_EQ(text.rfind(withoutStop, 0), 0u) << "the same text";
  }
  // A code with no system text gives "error" and the code in decimal: 0x2000FFFF is 536936447.
  EXPECT_EQ(SysErrorMessage(0x2000FFFF), L"error 536936447") << "a code the system has no text for";
}

}  // namespace
