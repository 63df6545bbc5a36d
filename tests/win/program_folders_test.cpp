// The real morvel.exe beside files in any folder: trail bytes 0x5C, a name the code page cannot
// spell, a path longer than MAX_PATH.
#include <gtest/gtest.h>

#include "program_fixture.h"

using namespace program_test;

namespace {

// 表 is 0x95 0x5C and ソ is 0x83 0x5C under code page 932: those second bytes are no separators.
TEST_F(Program, CapturesBesideAnExeWhosePathHasTrailBytes0x5C) {
  if (::GetACP() != 932) GTEST_SKIP() << "code page " << ::GetACP();
  const std::string folder = exeDir_ / "\x95\x5c\x83\x5c\\";
  const std::string exe = folder + "\x83\x5c\x95\x5c.exe";
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << ::GetLastError();
  ASSERT_TRUE(::CopyFileA(kMorvel.c_str(), exe.c_str(), TRUE)) << ::GetLastError();
  SetClipboardText("x");
  Process morvel(exe, workDir_.Path());
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ListFiles(folder, "temp*.csv"), std::vector<std::string>{"temp1.csv"});
  EXPECT_EQ(ReadBytes(folder + "temp1.csv"), "x\r\n");
  EXPECT_EQ(WaitForOpened(1),
            std::multiset<std::string>{OpenRequestFor(Wide(folder + "temp1.csv"))});
  Close(morvel, form);
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "nothing in the folder above";
}

// A folder the code page cannot name: under 932 Hangul and é (which would become "e"), and ¥
// (which would become the separator 0x5C); under 1252 the Japanese and Hangul.
TEST_F(CodePage, CapturesBesideAnExeInAFolderTheCodePageCannotName) {
  const std::wstring folder = exeDir_ / L"\u30C7\u30FC\u30BF\u00A5\uD55C\u00E9\\";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
  const std::wstring exe = folder + L"morvel.exe";
  ASSERT_TRUE(::CopyFileW(Wide(kMorvel).c_str(), exe.c_str(), TRUE)) << ::GetLastError();
  SetClipboardText("a,b\nc");
  Process morvel(exe, Wide(workDir_.Path()));
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ListFiles(folder, L"temp*.csv"), std::vector<std::wstring>{L"temp1.csv"});
  EXPECT_EQ(ReadBytes(folder + L"temp1.csv"), "a,b\r\nc\r\n");
  EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{OpenRequestFor(folder + L"temp1.csv")});
  Close(morvel, form);
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "nothing in the folder above";
}

// Deep project and synced folders: the capture's full path is longer than MAX_PATH.
TEST_F(Program, CapturesBesideAnExeInAFolderPathLongerThanMaxPath) {
  std::wstring folder = exeDir_ / L"";
  while (folder.size() < 330) {
    folder += std::wstring(60, L'd') + L"\\";
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << ::GetLastError();
  }
  const std::wstring exe = folder + L"morvel.exe";
  ASSERT_TRUE(::CopyFileW(Wide(kMorvel).c_str(), (L"\\\\?\\" + exe).c_str(), TRUE));
  SetClipboardText("deep,x\n");
  // Wine's CreateProcessW takes no full path this long; a name relative to this process's folder
  // reaches the exe all the same, and the program is given its full path.
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  Process morvel(L"morvel.exe", Wide(workDir_.Path()));
  ::SetCurrentDirectoryW(Wide(workDir_.Path()).c_str());
  // Wine differs: its shell opens no file by a path this long, so the capture is said to be saved
  // and not opened. What the shell is given (the file name as written, in its ordinary form) is
  // seen in the window unit's own test.
  const MessageBoxSeen box = WaitForMessageBox(morvel);
  EXPECT_EQ(box.text.rfind(L"Saved " + folder + L"temp1.csv, but cannot open it: ", 0), 0u)
      << Utf8(box.text);
  DismissMessageBox(box.window);
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ListFiles(L"\\\\?\\" + folder, L"temp*.csv"), std::vector<std::wstring>{L"temp1.csv"});
  EXPECT_EQ(ReadBytes(L"\\\\?\\" + folder + L"temp1.csv"), "deep,x\r\n");
  Close(morvel, form);
}

}  // namespace
