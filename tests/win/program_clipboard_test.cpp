// The real morvel.exe with the clipboard held by another program, at start-up and at a press.
#include <gtest/gtest.h>

#include "program_fixture.h"

using namespace program_test;

namespace {

// Held longer than the program waits: reported, and no file is written or opened.
TEST_F(Program, AClipboardHeldAtStartUpIsReportedAndEndsTheProgram) {
  // Text is present, so the hold alone is what makes the capture fail.
  SetClipboardText("held");
  ClipboardHold hold;
  Process morvel = Start();
  const MessageBoxSeen box = WaitForMessageBox(morvel);
  // The hold is released only once the message shows, so it outlasted the program's wait.
  hold.Release();
  EXPECT_EQ(box.text, L"clipboard is used by another program.");
  EXPECT_EQ(box.caption, L"morvel");
  EXPECT_EQ(box.icon, IDI_HAND);
  EXPECT_EQ(VisibleMainWindow(morvel), nullptr);
  DismissMessageBox(box.window);
  // The program ends with exit code 0 even after reporting the failure.
  EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
  EXPECT_TRUE(TopWindows(morvel.Id(), "TFrmVelsa").empty()) << "no window";
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});
  ExpectNothingOpened();
}

TEST_F(Program, AClipboardHeldAtAPressIsReportedAndTheWindowStays) {
  SetClipboardText("first");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  {
    ClipboardHold hold;
    Click(Button(form));
    const MessageBoxSeen box = WaitForMessageBox(morvel);
    hold.Release();
    EXPECT_EQ(box.text, L"clipboard is used by another program.");
    EXPECT_EQ(box.caption, L"morvel");
    DismissMessageBox(box.window);
  }
  // The failed press wrote nothing, so the only file is temp1 from start-up.
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{"temp1.csv"}) << "no empty capture";
  EXPECT_TRUE(::IsWindowVisible(form));
  // New text proves that temp2 comes from this press, not from a retry of the failed one.
  SetClipboardText("second");
  Click(Button(form));
  ASSERT_TRUE(WaitForFile("temp2.csv")) << "the next press works";
  EXPECT_EQ(ReadBytes(exeDir_ / "temp2.csv"), "second\r\n");
  EXPECT_EQ(WaitForOpened(2),
            (std::multiset<std::string>{OpenRequest("temp1.csv"), OpenRequest("temp2.csv")}));
  Close(morvel, form);
}

}  // namespace
