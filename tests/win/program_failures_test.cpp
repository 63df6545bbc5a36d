// The real morvel.exe when a capture fails: reported, with the window staying after a press and the
// program ending after a failed start-up; a read-only folder, a write failing part-way.
#include <gtest/gtest.h>

#include "platform/sysutils.h"
#include "program_fixture.h"

using namespace program_test;

namespace {

// No program for ".csv", as on a fresh Windows without an office suite, for one scope.
class NoProgramForCsv {
 public:
  NoProgramForCsv() {
    EXPECT_EQ(::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.csv"), ERROR_SUCCESS);
  }
  ~NoProgramForCsv() { Program::RegisterRecorderForCsv(); }
};

// Wine's shell says so at once and has no "Open with" dialog, so the message comes, naming the
// saved file, at start-up (before the window) and from the button (the window stays).
TEST_F(Program, ACaptureNoProgramOpensIsSaidWithWhereItWasSaved) {
  const std::wstring reason =
      L", but cannot open it: " + SysErrorMessage(ERROR_NO_ASSOCIATION, false) + L".";
  NoProgramForCsv noProgram;
  SetClipboardText("a,b");
  Process morvel = Start();
  MessageBoxSeen box = WaitForMessageBox(morvel);
  EXPECT_EQ(box.text, L"Saved " + (exeDir_ / L"temp1.csv") + reason);
  EXPECT_EQ(box.caption, L"morvel");
  EXPECT_EQ(box.icon, IDI_HAND);
  EXPECT_EQ(VisibleMainWindow(morvel), nullptr) << "the window comes after the message";
  EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "a,b\r\n");
  DismissMessageBox(box.window);
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);

  Click(Button(form));
  box = WaitForMessageBox(morvel);
  EXPECT_EQ(box.text, L"Saved " + (exeDir_ / L"temp2.csv") + reason);
  EXPECT_EQ(ReadBytes(exeDir_ / "temp2.csv"), "a,b\r\n");
  DismissMessageBox(box.window);
  EXPECT_TRUE(::IsWindowVisible(form));
  Close(morvel, form);
  ExpectNothingOpened();
}

TEST_F(Program, AButtonCaptureThatFailsIsReportedAndTheWindowStays) {
  ClearClipboard();
  Process morvel = Start();
  DismissMessageBox(WaitForMessageBox(morvel).window);
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  const MessageBoxSeen box = PressFailingOnADirectory(morvel, form);
  EXPECT_EQ(box.caption, L"morvel");
  EXPECT_EQ(box.icon, IDI_HAND);
  DismissMessageBox(box.window);
  ASSERT_TRUE(WaitUntil([&] { return VisibleMessageBox(morvel) == nullptr; }, kTimeout));
  EXPECT_TRUE(::IsWindowVisible(form));

  ::RemoveDirectoryA((exeDir_ / "temp1.csv").c_str());
  Click(Button(form));
  ASSERT_TRUE(WaitForFile("temp1.csv")) << "the next press works";
  EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "x\r\n");
  Close(morvel, form);
}

TEST_F(CodePage, AFailedStartUpCaptureIsReportedAndEndsTheProgram) {
  const struct {
    const char* exeName;
    const wchar_t* title;
  } cases[] = {{"morvel.exe", L"morvel"}, {"MORVEL.Tool.EXE", L"Morvel"}};
  ::CreateDirectoryA((exeDir_ / "temp1.csv").c_str(), nullptr);
  SetClipboardText("x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exeName);
    Process morvel = Start(c.exeName);
    const MessageBoxSeen box = WaitForMessageBox(morvel);
    const std::wstring expected = CannotCreateMessage(exeDir_ / L"temp1.csv") + L".";
    EXPECT_EQ(box.text, expected);
    if (::GetACP() == 932) {
      EXPECT_EQ(box.ansiText,
                "\xcc\xa7\xb2\xd9 " + (exeDir_ / "temp1.csv") +
                    " \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.");
    }
    EXPECT_EQ(box.caption, c.title);
    EXPECT_EQ(box.icon, IDI_HAND);
    EXPECT_EQ(VisibleMainWindow(morvel), nullptr);
    DismissMessageBox(box.window);
    EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
    EXPECT_TRUE(TopWindows(morvel.Id(), "TFrmVelsa").empty());
  }
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});
  ExpectNothingOpened();
}

// Run with a copy of morvel.exe in a folder mounted read-only.
TEST_F(Program, AReadOnlyFolderGivesTheCreationError) {
  char unixPath[MAX_PATH] = {};
  if (!::GetEnvironmentVariableA("MORVEL_READ_ONLY_EXE", unixPath, sizeof unixPath)) {
    GTEST_SKIP() << "needs a read-only folder";
  }
  const std::string exe = WindowsPath(unixPath);
  const std::string directory = exe.substr(0, exe.rfind('\\') + 1);
  SetClipboardText("x");
  Process morvel(exe, workDir_.Path());
  const MessageBoxSeen box = WaitForMessageBox(morvel);
  EXPECT_EQ(box.text, CannotCreateMessage(Wide(directory + "temp1.csv")) + L".");
  DismissMessageBox(box.window);
  EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
  EXPECT_EQ(ListFiles(directory, "temp*.csv"), std::vector<std::string>{});
  EXPECT_EQ(ListFiles(workDir_.Path(), "*"), std::vector<std::string>{})
      << "nothing goes elsewhere";
}

// Run with the file size limited, so that writing the capture fails part-way.
TEST_F(Program, AWriteFailureAtStartUpIsReportedAndNothingIsOpened) {
  char limit[32] = {};
  if (!::GetEnvironmentVariableA("MORVEL_FILE_SIZE_LIMIT_KIB", limit, sizeof limit)) {
    GTEST_SKIP() << "needs a file size limit";
  }
  const std::size_t limitBytes = std::stoul(limit) * 1024;
  SetClipboardText(std::string(4 * limitBytes, 'x'));
  Process morvel = Start();
  const MessageBoxSeen box = WaitForMessageBox(morvel);
  EXPECT_EQ(box.text, kWriteErrorMessage + L".");
  DismissMessageBox(box.window);
  EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{"temp1.csv"}) << "the partial file stays";
  EXPECT_LE(ReadBytes(exeDir_ / "temp1.csv").size(), limitBytes);
  ExpectNothingOpened();
}

}  // namespace
