// The program's window unit in this process, with the shell call recorded rather than made: what
// the program asks of the shell cannot be seen from outside, since the shell resolves a bare name
// too. Each test runs the unit as if its exe lay in a scratch folder of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "capture_files.h"
#include "morvel1.h"
#include "platform/win32/file_stream.h"
#include "platform/win32/shell.h"
#include "platform/win32/volume.h"
#include "support.h"

using namespace test_support;

namespace {

struct ShellRequest {
  HWND owner;
  std::wstring verb, file, parameters, directory;
  INT show;
};
std::vector<ShellRequest> requests;
INT_PTR shellResult = 33;

HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                    LPCWSTR directory, INT show) {
  requests.push_back({owner, verb, file, parameters, directory, show});
  ::SetLastError(0);
  return reinterpret_cast<HINSTANCE>(shellResult);
}
HRESULT WINAPI NoOpenWithDialog(HWND, const OPENASINFO*) {
  return E_NOTIMPL;
}

std::wstring exePath;
DWORD WINAPI ExeInScratchFolder(HMODULE, LPWSTR path, DWORD size) {
  const DWORD length = static_cast<DWORD>(exePath.copy(path, size));
  if (length < size) path[length] = L'\0';
  return length;
}

class WindowUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    exePath = dir_ / L"morvel.exe";
    requests.clear();
    shellResult = 33;
  }

  // Captures go beside the executable, which the unit takes to be in dir_.
  std::wstring Capture(int number) const {
    return dir_ / (L"temp" + std::to_wstring(number) + L".csv");
  }

  ScratchDir dir_;
  ScopedSeam<ModuleFileNameFunction> exe_{ModuleFileNameCall, &ExeInScratchFolder};
  ScopedSeam<ShellExecuteFunction> shell_{ShellExecuteCall, &RecordShellExecute};
};

TEST_F(WindowUnit, AsksTheShellToOpenTheFullPathOfEachNewFile) {
  EXPECT_EQ(CaptureDirectory(), dir_ / L"");
  SetClipboardText("a,b");
  HWND window = nullptr;
  {
    TFrmVelsa form(nullptr);  // captures at construction
    form.Show();
    form.OKClick(nullptr);
    window = form.Handle();
  }
  const std::wstring names[] = {Capture(1), Capture(2)};
  for (const std::wstring& name : names) EXPECT_EQ(ReadBytes(name), "a,b\r\n") << Utf8(name);
  ASSERT_EQ(requests.size(), 2u);
  // At start-up no window is shown: what the shell shows then must stand alone, with a taskbar
  // button of its own.
  const HWND owners[] = {nullptr, window};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const ShellRequest& request = requests[i];
    EXPECT_EQ(request.owner, owners[i]);
    EXPECT_EQ(request.verb, L"open");
    EXPECT_EQ(request.file, names[i]) << "the full path";
    EXPECT_EQ(request.parameters, L"");
    EXPECT_EQ(request.directory, L"");
    EXPECT_EQ(request.show, SW_SHOW);
  }
}

// Saved but opened by nothing: said, with where the file is; the window goes on, at start-up too.
TEST_F(WindowUnit, ACaptureNothingOpensIsSaidAndTheWindowGoesOn) {
  shellResult = SE_ERR_NOASSOC;
  ScopedSeam dialog(OpenWithDialogCall, &NoOpenWithDialog);
  SetClipboardText("x");
  const std::wstring expected =
      L", but cannot open it: " + SysErrorMessage(ERROR_NO_ASSOCIATION, false) + L".";
  auto atStartUp = DismissNextMessageBox();
  TFrmVelsa form(nullptr);
  MessageBoxSeen seen = atStartUp.get();
  EXPECT_EQ(seen.text, L"Saved " + Capture(1) + expected);
  EXPECT_EQ(seen.caption, Application->Title());
  EXPECT_EQ(seen.icon, IDI_HAND);

  auto atPress = DismissNextMessageBox();
  form.OKClick(nullptr);
  seen = atPress.get();
  EXPECT_EQ(seen.text, L"Saved " + Capture(2) + expected);
  for (const std::wstring& name : {Capture(1), Capture(2)}) EXPECT_EQ(ReadBytes(name), "x\r\n");
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_TRUE(::IsWindow(form.Handle()));
}

BOOL WINAPI CloseHandleReportingLostWrite(HANDLE file) {
  ::CloseHandle(file);
  ::SetLastError(ERROR_UNEXP_NET_ERR);
  return FALSE;
}
BOOL WINAPI FlushReportingLostWrite(HANDLE) {
  ::SetLastError(ERROR_UNEXP_NET_ERR);
  return FALSE;
}
UINT OnAShare(const std::wstring&) {
  return DRIVE_REMOTE;
}

// A file whose close or flush fails may be short: it is reported, not opened.
TEST_F(WindowUnit, OpensNothingWhenFinishingTheFileFails) {
  const struct {
    const char* what;
    DriveTypeFunction driveType;
    FlushFileBuffersFunction flush;
    CloseHandleFunction close;
    const char* failedCall;
  } cases[] = {
      {"a failed close", &DriveTypeOf, &::FlushFileBuffers, &CloseHandleReportingLostWrite,
       "CloseHandle"},
      {"a failed flush on a share", &OnAShare, &FlushReportingLostWrite, &::CloseHandle,
       "FlushFileBuffers"},
  };
  SetClipboardText("x");
  int next = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring atStartUp = Capture(next++);
    const std::wstring failed = Capture(next++);
    requests.clear();
    {
      TFrmVelsa form(nullptr);
      ScopedSeam driveType(DriveTypeCall, c.driveType);
      ScopedSeam flush(FlushFileCall, c.flush);
      ScopedSeam close(CloseFileCall, c.close);
      try {
        form.OKClick(nullptr);
        ADD_FAILURE() << "no error";
      } catch (const EWriteError& error) {
        EXPECT_EQ(error.FailedCall(), c.failedCall);
        EXPECT_EQ(error.Message(), kWriteErrorMessage);
      }
    }
    ASSERT_EQ(requests.size(), 1u) << "only the capture at construction was opened";
    EXPECT_EQ(requests[0].file, atStartUp);
    EXPECT_EQ(ReadBytes(failed), "x\r\n") << "the file stays";
  }
}

}  // namespace
