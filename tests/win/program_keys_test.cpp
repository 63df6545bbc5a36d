// The real morvel.exe with Enter held down: one capture, and message boxes that stay up.
#include <gtest/gtest.h>

#include "program_fixture.h"

using namespace program_test;

namespace {

TEST_F(Program, AHeldDownEnterCapturesOnce) {
  SetClipboardText("x");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  HWND button = Button(form);
  KeyDown(button, VK_RETURN);
  KeyRepeats(button, VK_RETURN, 5);
  KeyUp(button, VK_RETURN);
  // A click after the keys: once it has captured, every key before it has been handled.
  Click(button);
  ASSERT_TRUE(WaitForFile("temp3.csv"));
  Close(morvel, form);
  EXPECT_EQ(CaptureFiles(), (std::vector<std::string>{"temp1.csv", "temp2.csv", "temp3.csv"}))
      << "start-up, one for the held Enter, the click";
  EXPECT_EQ(WaitForOpened(3).size(), 3u);
}

// Message boxes run loops of their own: a held Enter (or repeats queued while the clipboard was
// waited for) must not dismiss one before it is read, while a fresh press still does.
TEST_F(Program, AHeldDownEnterLeavesMessageBoxesUp) {
  const auto holdEnterThenPress = [&](HWND box) {
    HWND button = Button(box);
    ASSERT_NE(button, nullptr);
    KeyRepeats(button, VK_RETURN, 5);
    // Posted after the keys, so handled after them: once the button shows pushed, they are done.
    ::PostMessageA(button, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
          return !::IsWindow(box) || (::SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
        },
        kTimeout));
    EXPECT_TRUE(::IsWindowVisible(box)) << "dismissed by auto-repeat";
    ::PostMessageA(button, BM_SETSTATE, FALSE, 0);
    Key(button, VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, kTimeout)) << "a fresh Enter dismisses";
  };
  ClearClipboard();
  Process morvel = Start();
  const MessageBoxSeen startUp = WaitForMessageBox(morvel);
  EXPECT_EQ(startUp.text, L"text not exist in clipboard");
  holdEnterThenPress(startUp.window);
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);

  holdEnterThenPress(PressFailingOnADirectory(morvel, form).window);
  EXPECT_TRUE(::IsWindowVisible(form));
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "no Enter reached the window";
  Close(morvel, form);
}

}  // namespace
