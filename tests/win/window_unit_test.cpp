// The program's window unit in this process, with the shell call recorded rather than made: what
// the program asks of the shell cannot be seen from outside, since the shell resolves a bare name
// too.
#include <gtest/gtest.h>

#include <vector>

#include "capture_files.h"
#include "morvel1.h"
#include "platform/win32/shell.h"
#include "support.h"

using namespace test_support;

namespace {

struct ShellRequest {
  HWND owner;
  std::string verb, file, parameters, directory;
  INT show;
};
std::vector<ShellRequest> requests;

HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                    LPCSTR directory, INT show) {
  requests.push_back({owner, verb, file, parameters, directory, show});
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

TEST(WindowUnit, AsksTheShellToOpenTheFullPathOfEachNewFile) {
  // Captures go beside the running executable: this test program.
  const AnsiString directory = ExtractFilePath(Application->ExeName());
  const long long first = FirstFreeCaptureNumber(directory);
  const std::string names[] = {CaptureFileName(directory, first),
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
  ShellExecuteCall = &::ShellExecuteA;
  for (const std::string& name : names) {
    EXPECT_EQ(ReadBytes(name), "a,b\r\n") << name;
    ::DeleteFileA(name.c_str());
  }
  ASSERT_EQ(requests.size(), 2u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const ShellRequest& request = requests[i];
    EXPECT_EQ(request.owner, window);
    EXPECT_EQ(request.verb, "open");
    EXPECT_EQ(request.file, names[i]) << "the full path";
    EXPECT_EQ(request.parameters, "");
    EXPECT_EQ(request.directory, "");
    EXPECT_EQ(request.show, SW_SHOW);
  }
}

}  // namespace
