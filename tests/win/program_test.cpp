// The real morvel.exe, driven as a user would: the clipboard, its window, its keys, its message
// boxes, the files it writes and what the shell was asked to open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "support.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The exe as built, or another build of it (a signed copy) that MORVEL_TEST_EXE names.
const std::string kMorvel =
    WindowsPath(std::getenv("MORVEL_TEST_EXE") ? std::getenv("MORVEL_TEST_EXE") : MORVEL_EXE);
// Path of the recorder exe in Windows form; it is the program that the .csv open command
// registered below runs.
const std::string kRecorder = WindowsPath(CSV_RECORDER_EXE);
// The one bound on every wait and process exit in this file, so a hung program fails its test
// instead of stopping the run.
constexpr auto kTimeout = 20s;

// Creates the key if it is absent, with write access only, and sets one value. Because the ASSERT
// sits in a void helper, a failure to open the key returns from this helper alone and the caller
// carries on.
void SetRegistryValue(HKEY root, const char* key, const char* name, DWORD type, const void* data,
                      DWORD size) {
  HKEY opened;
  ASSERT_EQ(::RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
            ERROR_SUCCESS)
      << key;
  EXPECT_EQ(::RegSetValueExA(opened, name, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
  ::RegCloseKey(opened);
}

// The size counts the terminating NUL, which REG_SZ data holds; a null value name sets the key's
// default value.
void SetRegistryString(HKEY root, const char* key, const std::string& value) {
  SetRegistryValue(root, key, nullptr, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// The dpi that programs started from now on see.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi) { Set(dpi); }
  // Writes 96 back rather than whatever was set before, so each test that uses this leaves the
  // standard dpi for the tests after it.
  ~ScreenDpi() { Set(96); }

 private:
  // Sets LogPixels under the current user's desktop settings as a DWORD; only programs started
  // afterwards are affected, as the class comment says.
  static void Set(DWORD dpi) {
    SetRegistryValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", REG_DWORD, &dpi,
                     sizeof dpi);
  }
};

// gtest builds a new fixture for each test, so each test gets three new scratch folders: exeDir_
// for the copy of the exe, workDir_ as its working directory, and records_ for what the recorder
// writes.
class Program : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. It maps ".csv" to its own class under
  // HKEY_LOCAL_MACHINE, so the process needs write access there. The shell replaces %1 with the
  // file it was asked to open, so the recorder receives "open" followed by the quoted path.
  static void SetUpTestSuite() {
    // The shell opens ".csv" with the recorder, as it would with the user's spreadsheet.
    SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.csv", "morveltest.csv");
    SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Classes\\morveltest.csv\\shell\\open\\command",
                      "\"" + kRecorder + "\" open \"%1\"");
  }

  // Sets the variable in this process before any Process is started in the test.
  void SetUp() override {
    std::string records = records_.Path();
    // Path() ends with a separator; the variable gets the folder without it.
    records.pop_back();
    ::SetEnvironmentVariableA("MORVEL_RECORD_DIR", records.c_str());
  }

  // Only a short pause: it has no way of telling whether a recorder is still running.
  void TearDown() override {
    // A capture's recorder may still be starting; let it finish before its folder goes.
    ::Sleep(50);
  }

  // Starts a copy of morvel.exe that lies in exeDir_, from another working directory.
  Process Start(const std::string& exeName = "morvel.exe") {
    // Tests that call Start several times share one copy. CopyFileA's last argument TRUE makes it
    // fail rather than overwrite a file that is already there.
    const std::string copy = exeDir_ / exeName;
    if (!IsFile(copy)) {
      EXPECT_TRUE(::CopyFileA(kMorvel.c_str(), copy.c_str(), TRUE)) << copy;
    }
    // The working directory is kept separate from the exe's folder, so the tests can show that
    // captures land beside the exe and nowhere else.
    return Process(copy, workDir_.Path());
  }

  // "TFrmVelsa" is the class of the main window; only a visible one counts, so a window that
  // exists but is still hidden is ignored.
  static HWND VisibleMainWindow(const Process& process) {
    for (HWND window : TopWindows(process.Id(), "TFrmVelsa")) {
      if (::IsWindowVisible(window)) return window;
    }
    return nullptr;
  }

  // "#32770" is the standard dialog class that message boxes use.
  static HWND VisibleMessageBox(const Process& process) {
    for (HWND window : TopWindows(process.Id(), "#32770")) {
      if (::IsWindowVisible(window)) return window;
    }
    return nullptr;
  }

  // Fails on any message box that comes instead.
  static HWND WaitForMainWindow(const Process& process) {
    HWND window = nullptr;
    HWND box = nullptr;
    WaitUntil(
        [&] {
          box = VisibleMessageBox(process);
          window = VisibleMainWindow(process);
          return box || window || process.HasExited();
        },
        kTimeout);
    if (box) {
      ADD_FAILURE() << "unexpected message box: "
                    << testing::PrintToString(ReadMessageBox(box).ansiText);
      return nullptr;
    }
    EXPECT_NE(window, nullptr) << "no window";
    return window;
  }

  // When no box comes within kTimeout, this records a failure and returns an empty MessageBoxSeen,
  // so callers read default fields instead of crashing.
  static MessageBoxSeen WaitForMessageBox(const Process& process) {
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (box = VisibleMessageBox(process)) != nullptr; }, kTimeout))
        << "no message box";
    // Give the box time to paint before its icon is read.
    ::Sleep(200);
    // The box is read once, after the pause; later changes to it are not seen.
    return box ? ReadMessageBox(box) : MessageBoxSeen{};
  }

  // Finds the first child of class "Button": OK on the form, or the single button of a message
  // box.
  static HWND Button(HWND form) { return ::FindWindowExA(form, nullptr, "Button", nullptr); }

  // The mouse messages are posted, so this returns before the click is handled; callers then wait
  // on a file or a box. GetClientRect gives client coordinates, the same frame that mouse messages
  // use for their position.
  static void Click(HWND button) {
    RECT area;
    ::GetClientRect(button, &area);
    const LPARAM centre = MAKELPARAM(area.right / 2, area.bottom / 2);
    ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::PostMessageA(button, WM_LBUTTONUP, 0, centre);
  }

  // A key message's data: a repeat count of 1 and the key's scan code.
  static LPARAM KeyData(WPARAM key) {
    // Bits 0 to 15 hold the repeat count and bits 16 to 23 the scan code. On a standard keyboard,
    // VK_RETURN maps to scan code 0x1C, which gives 0x1C0001.
    return 1 |
           static_cast<LPARAM>(::MapVirtualKeyA(static_cast<UINT>(key), 0 /* MAPVK_VK_TO_VSC */))
               << 16;
  }
  // Bit 30 is clear: the key was up before, so this is a fresh press.
  static void KeyDown(HWND target, WPARAM key) {
    ::PostMessageA(target, WM_KEYDOWN, key, KeyData(key));
  }
  // The key-downs a held key goes on sending, with the previous-state (auto-repeat) bit.
  static void KeyRepeats(HWND target, WPARAM key, int count) {
    // Bit 30 is set on each message, marking the key as already down: the pattern a program sees
    // from auto-repeat.
    for (int repeat = 0; repeat < count; ++repeat)
      ::PostMessageA(target, WM_KEYDOWN, key, KeyData(key) | LPARAM{1} << 30);
  }
  // 3 << 30 sets bit 30 (the key was down) and bit 31 (it is being released), as a real key-up
  // carries.
  static void KeyUp(HWND target, WPARAM key) {
    ::PostMessageA(target, WM_KEYUP, key, KeyData(key) | LPARAM{3} << 30);
  }
  // A whole fresh press, with no repeats between the down and the up.
  static void Key(HWND target, WPARAM key) {
    KeyDown(target, key);
    KeyUp(target, key);
  }

  // Presses OK with a directory standing at temp1.csv, so that the capture fails; the error box
  // that comes, checked to name that file.
  MessageBoxSeen PressFailingOnADirectory(const Process& process, HWND form) const {
    ::CreateDirectoryA((exeDir_ / "temp1.csv").c_str(), nullptr);
    // The clipboard holds text, so the press gets as far as creating the file, which the directory
    // then blocks.
    SetClipboardText("x");
    Click(Button(form));
    const MessageBoxSeen box = WaitForMessageBox(process);
    // The message must name the full path of the blocked file and end with a full stop.
    EXPECT_EQ(box.text, CannotCreateMessage(exeDir_ / L"temp1.csv") + L".");
    return box;
  }

  // Lists only exeDir_ itself, so files written into subfolders do not appear here.
  std::vector<std::string> CaptureFiles() const { return ListFiles(exeDir_.Path(), "temp*.csv"); }

  // Until the capture is there and closed: while the program writes it, it lets others read but
  // not write, so an open that will not share writing fails.
  bool WaitForFile(const std::string& name) const {
    // OPEN_EXISTING fails while the file is absent, and sharing only reading fails while any
    // handle still has write access. Success therefore means the file is written and closed. The
    // result is false once kTimeout passes.
    return WaitUntil(
        [&] {
          const HANDLE file = ::CreateFileA((exeDir_ / name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
          if (file == INVALID_HANDLE_VALUE) return false;
          ::CloseHandle(file);
          return true;
        },
        kTimeout);
  }

  // What the shell was asked to open, as the recorder saw it, once `count` requests have come.
  std::multiset<std::string> WaitForOpened(std::size_t count) const {
    // The result of the wait is ignored: after a timeout the set may hold fewer than `count`
    // entries, and the caller's comparison reports that. With a count of 0 the wait ends at once
    // and returns whatever records are already there.
    WaitUntil([&] { return ListFiles(records_.Path(), "*.txt").size() >= count; }, kTimeout);
    std::multiset<std::string> opened;
    // Each record file holds one request as a whole; the multiset keeps duplicates, so two
    // identical requests are counted twice.
    for (const std::string& name : ListFiles(records_.Path(), "*.txt"))
      opened.insert(ReadBytes(records_ / name));
    return opened;
  }

  // As the recorder writes it: UTF-8.
  static std::string OpenRequestFor(const std::wstring& path) {
    // Matches the registered command "open \"%1\"" without the exe: for example, open
    // "C:\x\temp1.csv".
    return "open \"" + Utf8(path) + "\"";
  }
  std::string OpenRequest(const std::string& captureName) const {
    // Captures are expected beside the exe, so the path is built from exeDir_.
    return OpenRequestFor(exeDir_ / Wide(captureName));
  }

  // Another program's hold on the clipboard, taken with a window so that it is real under Wine.
  class ClipboardHold {
   public:
    // HWND_MESSAGE makes a message-only window that never shows. The clipboard stays held by this
    // window until CloseClipboard.
    ClipboardHold()
        : window_(::CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr)),
          held_(::OpenClipboard(window_) != FALSE) {
      EXPECT_TRUE(held_);
    }
    ~ClipboardHold() { Release(); }
    // Can be called early, for example once the program's box has appeared, so that the test's
    // later clipboard calls work; the destructor's call then does nothing.
    void Release() {
      if (held_) ::CloseClipboard();
      held_ = false;
      if (window_) ::DestroyWindow(window_);
      window_ = nullptr;
    }

   private:
    HWND window_;
    bool held_;
  };

  // A stray box is reported but the window is still closed, so the process ends either way. A
  // clean exit must return code 0 within kTimeout.
  static void Close(Process& process, HWND window) {
    if (HWND box = VisibleMessageBox(process)) {
      ADD_FAILURE() << "unexpected message box: "
                    << testing::PrintToString(ReadMessageBox(box).ansiText);
    }
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(process.WaitForExit(kTimeout), 0u);
  }

  ScratchDir exeDir_, workDir_, records_;
};

// Covers the start-up capture, each kind of press, and the numbering that follows.
TEST_F(Program, CapturesAtStartUpThenOnEveryPress) {
  SetClipboardText("a,b\nc,d");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  // Written before the window was first shown.
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{"temp1.csv"});
  // A bare \n becomes \r\n, and a final \r\n is added when the text has none: "a,b\nc,d" is stored
  // as "a,b\r\nc,d\r\n".
  EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "a,b\r\nc,d\r\n");
  // Nothing is written to the working directory.
  EXPECT_EQ(ListFiles(workDir_.Path(), "*"), std::vector<std::string>{})
      << "the working directory plays no part";

  HWND button = Button(form);
  // Reads which window has the keyboard focus within the form's GUI thread; hwndFocus is null when
  // none does.
  const auto focus = [form] {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(form, nullptr), &gui);
    return gui.hwndFocus;
  };
  // Focus follows activation, which may come a moment after the window shows.
  EXPECT_TRUE(WaitUntil([&] { return focus() == button; }, 5s))
      << "OK has the keyboard focus, not " << focus();

  // Text that already ends in \r\n is written unchanged, as the loop below checks for each press.
  SetClipboardText("x\ty\r\n");
  Click(button);
  ASSERT_TRUE(WaitForFile("temp2.csv")) << "a click captures";
  // Each keyed press goes through the button's own message queue, the same one the click used.
  Key(button, VK_RETURN);
  ASSERT_TRUE(WaitForFile("temp3.csv")) << "Enter captures";
  Key(button, VK_SPACE);
  ASSERT_TRUE(WaitForFile("temp4.csv")) << "Space captures";
  Key(button, VK_ESCAPE);
  // Posted messages are handled in order, so once temp5.csv exists the Escape has already been
  // handled; a total of five files then shows that Escape made none.
  Click(button);
  ASSERT_TRUE(WaitForFile("temp5.csv"));
  EXPECT_EQ(CaptureFiles().size(), 5u) << "Esc captures nothing";
  for (const char* name : {"temp2.csv", "temp3.csv", "temp4.csv", "temp5.csv"}) {
    EXPECT_EQ(ReadBytes(exeDir_ / name), "x\ty\r\n") << name;
  }
  // Five requests: the start-up capture and the four presses.
  const auto opened = WaitForOpened(5);
  EXPECT_EQ(opened, (std::multiset<std::string>{OpenRequest("temp1.csv"), OpenRequest("temp2.csv"),
                                                OpenRequest("temp3.csv"), OpenRequest("temp4.csv"),
                                                OpenRequest("temp5.csv")}));
  EXPECT_NE(VisibleMainWindow(morvel), nullptr);
  Close(morvel, form);
  // Still five after the exit: closing the window makes no capture.
  EXPECT_EQ(CaptureFiles().size(), 5u) << "one file a press, counted once the program has ended";
  EXPECT_EQ(WaitForOpened(5).size(), 5u);
}

// Both clipboard states that hold no text get the same box before the window appears, and an empty
// capture on a press.
TEST_F(Program, WithoutTextAtStartUpTellsSoBeforeTheWindowAndWritesNothing) {
  for (const auto& [what, setClipboard] :
       {std::pair<const char*, void (*)()>{"nothing", &ClearClipboard},
        {"an image", &SetClipboardImage}}) {
    SCOPED_TRACE(what);
    setClipboard();
    Process morvel = Start();
    const MessageBoxSeen box = WaitForMessageBox(morvel);
    EXPECT_EQ(box.caption, L"morvel");
    EXPECT_EQ(box.text, L"text not exist in clipboard");
    // IDI_HAND is the error (stop) icon.
    EXPECT_EQ(box.icon, IDI_HAND);
    EXPECT_EQ(VisibleMainWindow(morvel), nullptr) << "the window comes after the message";
    EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});

    // The window shows only once the box is gone.
    DismissMessageBox(box.window);
    HWND form = WaitForMainWindow(morvel);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});
    Click(Button(form));
    ASSERT_TRUE(WaitForFile("temp1.csv"));
    // Even with no text, a press writes a file, an empty one, and asks the shell to open it.
    EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "") << "no text: an empty file, still opened";
    EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{OpenRequest("temp1.csv")});
    Close(morvel, form);
    // Clears records_ and temp1.csv, so the second pass starts from an empty state and
    // WaitForOpened(1) sees only its own request; the copy of the exe is kept.
    RemoveTree(records_.Path());
    ::CreateDirectoryA(records_.Path().c_str(), nullptr);
    ::DeleteFileA((exeDir_ / "temp1.csv").c_str());
  }
}

// 表 is 0x95 0x5C and ソ is 0x83 0x5C under code page 932: those second bytes are no separators.
TEST_F(Program, CapturesBesideAnExeWhosePathHasTrailBytes0x5C) {
  // Skipped unless the ANSI code page is 932, where these bytes form the two-byte characters named
  // above.
  if (::GetACP() != 932) GTEST_SKIP() << "code page " << ::GetACP();
  // Folder and exe names each hold two such characters; only the final "\\" is a real separator.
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
  // exeDir_ is the folder above the exe; the capture must go beside the exe inside the new folder,
  // not up here.
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "nothing in the folder above";
}

TEST_F(Program, SavesTextTheCodePageCannotHoldAsUtf8AndOpensIt) {
  // A UTF-16 literal that includes a code point above U+FFFF, stored as a surrogate pair, plus
  // other characters outside the ANSI code pages.
  SetClipboardUnicodeText(u"\U00020BB7\u91ce\u5bb6,caf\u00e9,\u2460\n2");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  // The expected file starts with EF BB BF, the UTF-8 byte order mark, and then holds the text in
  // UTF-8, with \n turned into \r\n and a final \r\n added.
  EXPECT_EQ(
      ReadBytes(exeDir_ / "temp1.csv"),
      "\xef\xbb\xbf\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6,caf\xc3\xa9,\xe2\x91\xa0\r\n2\r\n");
  EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{OpenRequest("temp1.csv")});
  Close(morvel, form);
}

// With temp1.csv and temp3.csv present, the start-up capture takes the lowest free number, 2, and
// the press then takes 4. Neither existing file is overwritten.
TEST_F(Program, FillsGapsInTheNumbering) {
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

// Held longer than the program waits: reported, and no file is written or opened.
TEST_F(Program, AClipboardHeldAtStartUpIsReportedAndEndsTheProgram) {
  // The text is set before the hold, so it is there once the hold ends; the program gives up
  // first, as the comment above says.
  SetClipboardText("held");
  ClipboardHold hold;
  Process morvel = Start();
  const MessageBoxSeen box = WaitForMessageBox(morvel);
  // Released only after the box appears, so the program never gets the clipboard during this run.
  hold.Release();
  EXPECT_EQ(box.text, L"clipboard is used by another program.");
  EXPECT_EQ(box.caption, L"morvel");
  EXPECT_EQ(box.icon, IDI_HAND);
  EXPECT_EQ(VisibleMainWindow(morvel), nullptr);
  DismissMessageBox(box.window);
  // A start-up failure still ends with exit code 0, and the window never appears.
  EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
  EXPECT_TRUE(TopWindows(morvel.Id(), "TFrmVelsa").empty()) << "no window";
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});
  ::Sleep(500);
  // WaitForOpened(0) returns at once, so the sleep before it gives a late recorder time to write a
  // record that would show a wrong open.
  EXPECT_EQ(WaitForOpened(0), std::multiset<std::string>{});
}

// A hold during a press produces the same message, but the program keeps running and the next
// press works.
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
  // Only the start-up capture: the blocked press left no file behind.
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{"temp1.csv"}) << "no empty capture";
  EXPECT_TRUE(::IsWindowVisible(form));
  SetClipboardText("second");
  Click(Button(form));
  ASSERT_TRUE(WaitForFile("temp2.csv")) << "the next press works";
  EXPECT_EQ(ReadBytes(exeDir_ / "temp2.csv"), "second\r\n");
  EXPECT_EQ(WaitForOpened(2),
            (std::multiset<std::string>{OpenRequest("temp1.csv"), OpenRequest("temp2.csv")}));
  Close(morvel, form);
}

// Down, five repeats and up should count as one press: with the start-up capture and the click,
// three files in all.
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
  // Sends five repeats to the box's button, pauses, and checks that the box is still up; a fresh
  // down and up must then close it.
  const auto holdEnterThenPress = [&](HWND box) {
    HWND button = Button(box);
    ASSERT_NE(button, nullptr);
    KeyRepeats(button, VK_RETURN, 5);
    ::Sleep(700);
    EXPECT_TRUE(::IsWindowVisible(box)) << "dismissed by auto-repeat";
    Key(button, VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, kTimeout)) << "a fresh Enter dismisses";
  };
  // An empty clipboard produces the start-up box, the first box this test works on.
  ClearClipboard();
  Process morvel = Start();
  const MessageBoxSeen startUp = WaitForMessageBox(morvel);
  EXPECT_EQ(startUp.text, L"text not exist in clipboard");
  holdEnterThenPress(startUp.window);
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);

  // The second box comes from a press that fails on the directory at temp1.csv.
  holdEnterThenPress(PressFailingOnADirectory(morvel, form).window);
  EXPECT_TRUE(::IsWindowVisible(form));
  // With the directory still in place, no capture file appears, showing that no repeated Enter
  // reached the form and pressed OK.
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "no Enter reached the window";
  Close(morvel, form);
}

// Names that only look like captures' take no number; a capture's name in another case does.
TEST_F(Program, NamesThatLookLikeCapturesTakeNoNumber) {
  // The file system ignores case, so TEMP1.CSV and Temp3.Csv hold numbers 1 and 3. Leading zeros
  // and extra suffixes do not hold 2, so the start-up capture takes 2 and the press takes 4.
  for (const char* name :
       {"TEMP1.CSV", "temp01.csv", "temp02.csv", "temp2.csv.bak", "temp2.csvx", "Temp3.Csv"}) {
    WriteBytes(exeDir_ / name, name);
  }
  SetClipboardText("new");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ReadBytes(exeDir_ / "temp2.csv"), "new\r\n");
  // WaitForOpened(2) also waits for the press, since temp4.csv is opened only once written and
  // closed.
  Click(Button(form));
  // Opened once it is written and closed.
  EXPECT_EQ(WaitForOpened(2),
            (std::multiset<std::string>{OpenRequest("temp2.csv"), OpenRequest("temp4.csv")}));
  EXPECT_EQ(ReadBytes(exeDir_ / "temp4.csv"), "new\r\n");
  Close(morvel, form);
  // An existing file named like a capture keeps its own content.
  EXPECT_EQ(ReadBytes(exeDir_ / "TEMP1.CSV"), "TEMP1.CSV") << "untouched";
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
  // A name relative to this process's current directory.
  Process morvel(L"morvel.exe", Wide(workDir_.Path()));
  ::SetCurrentDirectoryW(Wide(workDir_.Path()).c_str());
  // The program runs normally from a folder this deep.
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ListFiles(L"\\\\?\\" + folder, L"temp*.csv"), std::vector<std::wstring>{L"temp1.csv"});
  EXPECT_EQ(ReadBytes(L"\\\\?\\" + folder + L"temp1.csv"), "deep,x\r\n");
  // Wine's shell starts no program for a file path this long, so what the shell is given (the
  // file name as written, in its ordinary form) is seen in the window unit's own test.
  Close(morvel, form);
}

// The start-up box comes from the empty clipboard and is dismissed first, so the later box can
// only come from the press.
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
  // Waits for the box to close before checking the form, since dismissal is asynchronous.
  ASSERT_TRUE(WaitUntil([&] { return VisibleMessageBox(morvel) == nullptr; }, kTimeout));
  EXPECT_TRUE(::IsWindowVisible(form));

  ::RemoveDirectoryA((exeDir_ / "temp1.csv").c_str());
  // PressFailingOnADirectory left "x" on the clipboard, so this press writes "x\r\n" into the
  // number that is now free.
  Click(Button(form));
  ASSERT_TRUE(WaitForFile("temp1.csv")) << "the next press works";
  EXPECT_EQ(ReadBytes(exeDir_ / "temp1.csv"), "x\r\n");
  Close(morvel, form);
}

// Eight copies start from the one exe copy at nearly the same moment, each making its start-up
// capture of the same large text. Each must get its own number and write the whole text.
TEST_F(Program, EightInstancesAtOnceWriteEightWholeFiles) {
  std::string text;
  // 4000 rows, each ending in a two-byte character whose second byte is 0x5C and a bare \n.
  for (int row = 0; row < 4000; ++row) text += "row " + std::to_string(row) + "\t\x95\x5c\n";
  SetClipboardText(text);
  std::vector<Process> instances;
  for (int i = 0; i < 8; ++i) instances.push_back(Start());
  std::vector<HWND> forms;
  // An entry may be nullptr when a window fails to show; the close loop skips those.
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
    if (forms[i]) Close(instances[i], forms[i]);
  }
}

// Parameterised by screen dpi.
class ProgramWindow : public Program, public ::testing::WithParamInterface<DWORD> {};

// The layout was made for a "0" 12 pixels high at 96 dpi: the font follows the screen's dpi, and
// the layout follows the height the font's "0" measures here.
TEST_P(ProgramWindow, FollowsTheMeasuredTextHeight) {
  const DWORD dpi = GetParam();
  ScreenDpi screen(dpi);
  // A negative height asks for the font's character height. At 144 dpi, MulDiv(-12, 144, 96) is
  // -18. h is the measured height of "0" in that font.
  const int h = ZeroHeightInFormFont(::MulDiv(-12, static_cast<int>(dpi), 96));
  ASSERT_GT(h, 0);
  // MulDiv rounds to nearest: if h were 18, scale(125) would be 187.5, rounded to 188.
  const auto scale = [h](int value) { return ::MulDiv(value, h, 12); };

  SetClipboardText("x");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WindowText(form), "morvel");
  RECT window, client, button;
  ::GetWindowRect(form, &window);
  ::GetClientRect(form, &client);
  // The position is the same at every dpi; only the sizes scale.
  EXPECT_EQ(window.left, 111);
  EXPECT_EQ(window.top, 222);
  // The client area measures 125 by 28 units at a "0" height of 12.
  EXPECT_EQ(client.right, scale(125)) << "\"0\" measures " << h;
  EXPECT_EQ(client.bottom, scale(28));
  const LONG style = ::GetWindowLongA(form, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  // Neither a maximise box nor a sizing frame.
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0) << "no maximise box, not resizable";

  HWND ok = Button(form);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(WindowText(ok), "OK");
  ::GetWindowRect(ok, &button);
  ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, scale(40));
  EXPECT_EQ(button.top, 0);
  // The button starts 40 units in and is 81 units wide.
  EXPECT_EQ(button.right, scale(40 + 81));
  EXPECT_EQ(button.bottom, scale(25));
  Close(morvel, form);
}

// 96, 120, 144 and 192 dpi: 100, 125, 150 and 200 percent.
INSTANTIATE_TEST_SUITE_P(Dpi, ProgramWindow, ::testing::Values(96u, 120u, 144u, 192u));

// Run under code page 932 and under 1252.
class CodePage : public Program {};

TEST_F(CodePage, CapturesTheBytesUnchanged) {
  std::string text;
  // Builds at least 8 MiB (8u << 20 = 8,388,608 bytes).
  for (int row = 0; text.size() < (8u << 20); ++row) {
    text += std::to_string(row) + ",\x95\x5c\x83\x5c,\xe9\t";
    // Rotates line ends by row: row 0 gets \r\n, row 1 \n, row 2 \r, then the cycle repeats.
    text += row % 3 == 0 ? "\r\n" : row % 3 == 1 ? "\n" : "\r";
  }
  text += "end";
  // The length 8 keeps the embedded NUL. The clipboard text ends at that NUL, so only `text` is
  // expected in the file.
  SetClipboardText(text + std::string("\0ignored", 8));
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(SameBytes(ReadBytes(exeDir_ / "temp1.csv"), ExpectedFileBytes(text)));
  Close(morvel, form);
}

// A folder the code page cannot name: under 932 Hangul and é (which would become "e"), and ¥
// (which would become the separator 0x5C); under 1252 the Japanese and Hangul.
TEST_F(CodePage, CapturesBesideAnExeInAFolderTheCodePageCannotName) {
  // A wide name, created through the W API, because the ANSI code page cannot spell it.
  const std::wstring folder = exeDir_ / L"\u30C7\u30FC\u30BF\u00A5\uD55C\u00E9\\";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
  const std::wstring exe = folder + L"morvel.exe";
  ASSERT_TRUE(::CopyFileW(Wide(kMorvel).c_str(), exe.c_str(), TRUE)) << ::GetLastError();
  SetClipboardText("a,b\nc");
  // Started through wide paths, since the folder has no ANSI name.
  Process morvel(exe, Wide(workDir_.Path()));
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ListFiles(folder, L"temp*.csv"), std::vector<std::wstring>{L"temp1.csv"});
  EXPECT_EQ(ReadBytes(folder + L"temp1.csv"), "a,b\r\nc\r\n");
  EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{OpenRequestFor(folder + L"temp1.csv")});
  Close(morvel, form);
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "nothing in the folder above";
}

// Each case pairs an exe name with the caption its box must carry.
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
      // Under 932 the box's ANSI text must match these exact bytes around the ANSI form of the
      // path.
      EXPECT_EQ(box.ansiText,
                "\xcc\xa7\xb2\xd9 " + (exeDir_ / "temp1.csv") +
                    " \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.");
    }
    EXPECT_EQ(box.caption, c.title);
    EXPECT_EQ(box.icon, IDI_HAND);
    EXPECT_EQ(VisibleMainWindow(morvel), nullptr);
    DismissMessageBox(box.window);
    // Ends with code 0 after the failure has been reported.
    EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
    EXPECT_TRUE(TopWindows(morvel.Id(), "TFrmVelsa").empty());
  }
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{});
  EXPECT_EQ(WaitForOpened(0), std::multiset<std::string>{});
}

// Run with a copy of morvel.exe in a folder mounted read-only.
TEST_F(Program, AReadOnlyFolderGivesTheCreationError) {
  char unixPath[MAX_PATH] = {};
  // GetEnvironmentVariableA returns 0 when the variable is unset, and the test is then skipped.
  if (!::GetEnvironmentVariableA("MORVEL_READ_ONLY_EXE", unixPath, sizeof unixPath)) {
    GTEST_SKIP() << "needs a read-only folder";
  }
  // The variable holds a Unix-style path; WindowsPath turns it into a Windows one.
  const std::string exe = WindowsPath(unixPath);
  // Keeps everything up to and including the last backslash: the exe's folder with its separator.
  const std::string directory = exe.substr(0, exe.rfind('\\') + 1);
  SetClipboardText("x");
  Process morvel(exe, workDir_.Path());
  const MessageBoxSeen box = WaitForMessageBox(morvel);
  EXPECT_EQ(box.text, CannotCreateMessage(Wide(directory + "temp1.csv")) + L".");
  DismissMessageBox(box.window);
  EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
  EXPECT_EQ(ListFiles(directory, "temp*.csv"), std::vector<std::string>{});
  // The failed capture is not redirected into the working directory.
  EXPECT_EQ(ListFiles(workDir_.Path(), "*"), std::vector<std::string>{})
      << "nothing goes elsewhere";
}

// Run with the file size limited, so that writing the capture fails part-way.
TEST_F(Program, AWriteFailureAtStartUpIsReportedAndNothingIsOpened) {
  // The limit is given in KiB.
  char limit[32] = {};
  if (!::GetEnvironmentVariableA("MORVEL_FILE_SIZE_LIMIT_KIB", limit, sizeof limit)) {
    GTEST_SKIP() << "needs a file size limit";
  }
  // For example, "64" gives 65,536 bytes, and the clipboard then holds 262,144, four times the
  // limit.
  const std::size_t limitBytes = std::stoul(limit) * 1024;
  SetClipboardText(std::string(4 * limitBytes, 'x'));
  Process morvel = Start();
  const MessageBoxSeen box = WaitForMessageBox(morvel);
  EXPECT_EQ(box.text, kWriteErrorMessage + L".");
  DismissMessageBox(box.window);
  EXPECT_EQ(morvel.WaitForExit(kTimeout), 0u);
  // The file that was started stays on disk, cut off at or before the limit.
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{"temp1.csv"}) << "the partial file stays";
  EXPECT_LE(ReadBytes(exeDir_ / "temp1.csv").size(), limitBytes);
  ::Sleep(500);
  // The sleep gives a recorder time to appear before WaitForOpened(0), which returns at once,
  // checks that nothing was opened.
  EXPECT_EQ(WaitForOpened(0), std::multiset<std::string>{});
}

}  // namespace

namespace {

// Returns an empty string when the resource is absent; otherwise it copies SizeofResource bytes
// out of the loaded module.
std::string ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC found = ::FindResourceA(module, name, type);
  if (!found) return {};
  const void* data = ::LockResource(::LoadResource(module, found));
  return std::string(static_cast<const char*>(data), ::SizeofResource(module, found));
}

TEST(Executable, CarriesItsIconVersionAndManifest) {
  // LOAD_LIBRARY_AS_DATAFILE maps the exe only so its resources can be read, without running any
  // of its code.
  HMODULE exe = ::LoadLibraryExA(kMorvel.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  for (int size : {32, 16}) {
    // Loads the icon at the requested size; the mask bitmap's width then has to equal that size.
    HICON icon = static_cast<HICON>(::LoadImageA(exe, "MAINICON", IMAGE_ICON, size, size, 0));
    EXPECT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ::GetObjectA(info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(info.hbmColor);
    ::DestroyIcon(icon);
  }
  // Resource type 24 is RT_MANIFEST, with id 1.
  const std::string manifest = ResourceBytes(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos) << "system dpi on older Windows";
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  // Type 10 is RT_RCDATA; the resource named TFRMVELSA must be present and not empty.
  EXPECT_FALSE(ResourceBytes(exe, "TFRMVELSA", MAKEINTRESOURCEA(10)).empty()) << "form description";
  ::FreeLibrary(exe);

  DWORD ignored = 0;
  // GetFileVersionInfoSizeA returns 0 when the exe has no version block, which leaves the string
  // empty and fails the assertion below.
  std::string version(::GetFileVersionInfoSizeA(kMorvel.c_str(), &ignored), '\0');
  ASSERT_FALSE(version.empty());
  ASSERT_TRUE(::GetFileVersionInfoA(kMorvel.c_str(), 0, static_cast<DWORD>(version.size()),
                                    version.data()));
  char* product = nullptr;
  UINT length = 0;
  // The StringFileInfo block name is four hex digits for the language followed by four for the
  // code page.
  ASSERT_TRUE(::VerQueryValueA(version.data(), "\\StringFileInfo\\041104B0\\ProductName",
                               reinterpret_cast<void**>(&product), &length));
  EXPECT_STREQ(product, "morvel");
  ASSERT_TRUE(::VerQueryValueA(version.data(), "\\StringFileInfo\\041104B0\\FileVersion",
                               reinterpret_cast<void**>(&product), &length));
  // MORVEL_VERSION is supplied at build time and must equal the exe's FileVersion string.
  EXPECT_STREQ(product, MORVEL_VERSION) << "the project version";
}

}  // namespace
