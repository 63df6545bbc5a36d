// The real morvel.exe capturing: at start-up and on every press, the numbering, Unicode text, the
// bytes under both code pages, and eight instances at once.
#include <gtest/gtest.h>

#include <set>

#include "program_fixture.h"

using namespace program_test;

namespace {

TEST_F(Program, CapturesAtStartUpThenOnEveryPress) {
  // The start-up capture takes this text and the presses below take a different one, so each
  // file's bytes show which capture wrote it.
  SetClipboardText("a,b\nc,d");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  // Written before the window was first shown.
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{"temp1.csv"});
  // Bare LF line ends are written as CRLF and a final line end is added, so the 7 bytes "a,b\nc,d"
  // become the 10 bytes "a,b\r\nc,d\r\n".
  EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "a,b\r\nc,d\r\n");
  // Captures are written beside the executable in exeDir_, and the working directory must stay
  // empty.
  EXPECT_EQ(ListFiles(workDir_.Path(), "*"), std::vector<std::string>{})
      << "the working directory plays no part";

  HWND button = Button(form);
  // Reads the focus through GetGUIThreadInfo on the form's thread, because GetFocus only reports
  // the calling thread's focus. The cbSize field must be set before the call.
  const auto focus = [form] {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(form, nullptr), &gui);
    return gui.hwndFocus;
  };
  // Focus follows activation, which may come a moment after the window shows.
  EXPECT_TRUE(WaitUntil([&] { return focus() == button; }, 5s))
      << "OK has the keyboard focus, not " << focus();

  SetClipboardText("x\ty\r\n");
  Click(button);
  ASSERT_TRUE(WaitForFile("temp2.csv")) << "a click captures";
  Key(button, VK_RETURN);
  ASSERT_TRUE(WaitForFile("temp3.csv")) << "Enter captures";
  Key(button, VK_SPACE);
  ASSERT_TRUE(WaitForFile("temp4.csv")) << "Space captures";
  // If Esc captured, it would take temp5 and the click would make temp6. The wait below would then
  // still pass, but the count of five would fail.
  Key(button, VK_ESCAPE);
  Click(button);
  ASSERT_TRUE(WaitForFile("temp5.csv"));
  EXPECT_EQ(CaptureFiles().size(), 5u) << "Esc captures nothing";
  for (const char* name : {"temp2.csv", "temp3.csv", "temp4.csv", "temp5.csv"}) {
    EXPECT_EQ(ReadBytes(exeDir_ / name), "x\ty\r\n") << name;
  }
  // The result is a multiset, so the order in which the five open requests arrive does not matter,
  // and a duplicate request would still count.
  const auto opened = WaitForOpened(5);
  EXPECT_EQ(opened, (std::multiset<std::string>{OpenRequest("temp1.csv"), OpenRequest("temp2.csv"),
                                                OpenRequest("temp3.csv"), OpenRequest("temp4.csv"),
                                                OpenRequest("temp5.csv")}));
  EXPECT_NE(VisibleMainWindow(morvel), nullptr);
  Close(morvel, form);
  // Counting again after Close shows that ending the program writes no extra file.
  EXPECT_EQ(CaptureFiles().size(), 5u) << "one file a press, counted once the program has ended";
  EXPECT_EQ(WaitForOpened(5).size(), 5u);
}

TEST_F(Program, WithoutTextAtStartUpTellsSoBeforeTheWindowAndWritesNothing) {
  // Each pass starts a fresh process, one with an empty clipboard and one holding only an image.
  for (const auto& [what, setClipboard] :
       {std::pair<const char*, void (*)()>{"nothing", &ClearClipboard},
        {"an image", &SetClipboardImage}}) {
    SCOPED_TRACE(what);
    setClipboard();
    Process morvel = Start();
    const MessageBoxSeen box = WaitForMessageBox(morvel);
    EXPECT_EQ(box.caption, L"morvel");
    EXPECT_EQ(box.text, L"text not exist in clipboard");
    EXPECT_EQ(box.icon, IDI_HAND);
    EXPECT_EQ(VisibleMainWindow(morvel), nullptr) << "the window comes after the message";
    EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});

    // Dismissing the message still lets the window appear, and no file exists until the button is
    // pressed.
    DismissMessageBox(box.window);
    HWND form = WaitForMainWindow(morvel);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});
    Click(Button(form));
    ASSERT_TRUE(WaitForFile("temp1.csv"));
    EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "") << "no text: an empty file, still opened";
    EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{OpenRequest("temp1.csv")});
    Close(morvel, form);
    // Removing and recreating the records folder and deleting temp1.csv lets the second pass start
    // numbering at 1 and see only its own open request.
    RemoveTree(records_.Path());
    ::CreateDirectoryA(records_.Path().c_str(), nullptr);
    ::DeleteFileA((exeDir_ / "temp1.csv").c_str());
  }
}

TEST_F(Program, SavesTextTheCodePageCannotHoldAsUtf8AndOpensIt) {
  SetClipboardUnicodeText(u"\U00020BB7\u91ce\u5bb6,caf\u00e9,\u2460\n2");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  // The \n before 2 becomes \r\n and a final \r\n is added, the same line-end handling as
  // code-page text.
  EXPECT_EQ(
      ReadBytes(exeDir_ / "temp1.csv"),
      "\xef\xbb\xbf\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6,caf\xc3\xa9,\xe2\x91\xa0\r\n2\r\n");
  EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{OpenRequest("temp1.csv")});
  Close(morvel, form);
}

TEST_F(Program, FillsGapsInTheNumbering) {
  // With 1 and 3 taken, start-up fills the gap at temp2 and the press takes temp4, the next free
  // number.
  WriteBytes(exeDir_ / "temp1.csv", "one");
  WriteBytes(exeDir_ / "temp3.csv", "three");
  SetClipboardText("new");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ReadBytes(exeDir_ / "temp2.csv"), "new\r\n");
  Click(Button(form));
  ASSERT_TRUE(WaitForFile("temp4.csv"));
  EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "one");
  EXPECT_EQ(ReadBytes(exeDir_ / "temp3.csv"), "three");
  Close(morvel, form);
}

// Names that only look like captures' take no number; a capture's name in another case does.
TEST_F(Program, NamesThatLookLikeCapturesTakeNoNumber) {
  // TEMP1.CSV and Temp3.Csv hold numbers 1 and 3. The others take no number, so start-up writes
  // temp2 and the press skips 3 to write temp4.
  for (const char* name :
       {"TEMP1.CSV", "temp01.csv", "temp02.csv", "temp2.csv.bak", "temp2.csvx", "Temp3.Csv"}) {
    WriteBytes(exeDir_ / name, name);
  }
  SetClipboardText("new");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ReadBytes(exeDir_ / "temp2.csv"), "new\r\n");
  Click(Button(form));
  // Opened once it is written and closed.
  EXPECT_EQ(WaitForOpened(2),
            (std::multiset<std::string>{OpenRequest("temp2.csv"), OpenRequest("temp4.csv")}));
  // This is read only after the open request, which follows the file being written and closed.
  EXPECT_EQ(ReadBytes(exeDir_ / "temp4.csv"), "new\r\n");
  Close(morvel, form);
  EXPECT_EQ(ReadBytes(exeDir_ / "TEMP1.CSV"), "TEMP1.CSV") << "untouched";
}

TEST_F(Program, EightInstancesAtOnceWriteEightWholeFiles) {
  std::string text;
  // 4000 rows make each of the eight captures many kilobytes, so every file must come out whole,
  // not just short.
  for (int row = 0; row < 4000; ++row) text += "row " + std::to_string(row) + "\t\x95\x5c\n";
  SetClipboardText(text);
  std::vector<Process> instances;
  // All eight start before any window is awaited, so their start-up captures run at the same time.
  // Each must get a distinct number from 1 to 8.
  for (int i = 0; i < 8; ++i) instances.push_back(Start());
  std::vector<HWND> forms;
  for (Process& instance : instances) forms.push_back(WaitForMainWindow(instance));

  std::vector<std::string> expectedNames;
  std::multiset<std::string> expectedOpened;
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "temp" + std::to_string(n) + ".csv";
    expectedNames.push_back(name);
    expectedOpened.insert(OpenRequest(name));
  }
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(CaptureFiles(), expectedNames);
  for (const std::string& name : CaptureFiles())
    EXPECT_TRUE(SameBytes(ReadBytes(exeDir_ / name), ExpectedFileBytes(text))) << name;
  EXPECT_EQ(WaitForOpened(8), expectedOpened);
  for (std::size_t i = 0; i < instances.size(); ++i) {
    // A window that never appeared leaves a null entry, which is skipped rather than closed.
    if (forms[i]) Close(instances[i], forms[i]);
  }
}

// The recorder renames each finished record into place, and MoveFile holds the file open for
// deletion a moment longer: a record already listed must still be read then (under load that
// moment once failed a test).
TEST_F(Program, ReadsARecordThatItsRenameStillHolds) {
  const std::string record = records_ / "7.txt";
  WriteBytes(record, "open \"x\"");
  // DELETE access with full sharing matches the handle a rename holds open. The reader must still
  // open the file while this handle is held.
  const HANDLE heldByTheRename = ::CreateFileA(
      record.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(heldByTheRename, INVALID_HANDLE_VALUE) << ::GetLastError();
  // The record's content comes back as it is, so the read succeeded while the handle was held.
  EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{"open \"x\""});
  ::CloseHandle(heldByTheRename);
}

TEST_F(CodePage, CapturesTheBytesUnchanged) {
  std::string text;
  // This builds at least 8 MiB (8u << 20 = 8,388,608 bytes) of rows. By row % 3 the line ends
  // cycle through CRLF for row 0, LF for row 1 and CR for row 2.
  for (int row = 0; text.size() < (8u << 20); ++row) {
    text += std::to_string(row) + ",\x95\x5c\x83\x5c,\xe9\t";
    text += row % 3 == 0 ? "\r\n" : row % 3 == 1 ? "\n" : "\r";
  }
  text += "end";
  // The length 8 keeps the NUL and "ignored" in the clipboard data, yet only text before the NUL
  // is expected in the file.
  SetClipboardText(text + std::string("\0ignored", 8));
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(SameBytes(ReadBytes(exeDir_ / "temp1.csv"), ExpectedFileBytes(text)));
  Close(morvel, form);
}

}  // namespace
