// The program's window unit in this process, with the shell call recorded rather than made: what
// the program asks of the shell cannot be seen from outside, since the shell resolves a bare name
// too.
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

HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                    LPCWSTR directory, INT show) {
  requests.push_back({owner, verb, file, parameters, directory, show});
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

TEST(WindowUnit, AsksTheShellToOpenTheFullPathOfEachNewFile) {
  // Captures go beside the running executable: this test program.
  const std::wstring directory = CaptureDirectory();
  EXPECT_EQ(directory, ExtractFilePath(Application->ExeName()));
  const long long first = FirstFreeCaptureNumber(directory);
  const std::wstring names[] = {CaptureFileName(directory, first),
                                CaptureFileName(directory, first + 1)};
  requests.clear();
  ShellExecuteCall = &RecordShellExecute;
  SetClipboardText("a,b");
  HWND window = nullptr;
  {
    TFrmVelsa form(nullptr);  // captures at construction
    form.OKClick(nullptr);
    window = form.Handle();
  }
  ShellExecuteCall = &::ShellExecuteW;
  for (const std::wstring& name : names) {
    EXPECT_EQ(ReadBytes(name), "a,b\r\n") << Utf8(name);
    ::DeleteFileW(name.c_str());
  }
  ASSERT_EQ(requests.size(), 2u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const ShellRequest& request = requests[i];
    EXPECT_EQ(request.owner, window);
    EXPECT_EQ(request.verb, L"open");
    EXPECT_EQ(request.file, names[i]) << "the full path";
    EXPECT_EQ(request.parameters, L"");
    EXPECT_EQ(request.directory, L"");
    EXPECT_EQ(request.show, SW_SHOW);
  }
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
TEST(WindowUnit, OpensNothingWhenFinishingTheFileFails) {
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
  ScopedSeam shell(ShellExecuteCall, &RecordShellExecute);
  SetClipboardText("x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring directory = CaptureDirectory();
    const long long first = FirstFreeCaptureNumber(directory);
    const std::wstring atStartUp = CaptureFileName(directory, first);
    const std::wstring failed = CaptureFileName(directory, first + 1);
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
    EXPECT_TRUE(::DeleteFileW(failed.c_str())) << "closed";
    ::DeleteFileW(atStartUp.c_str());
  }
}

}  // namespace
