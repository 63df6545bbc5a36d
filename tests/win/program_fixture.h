#pragma once
// The real morvel.exe, driven as a user would: the fixture the end-to-end tests share, which
// starts copies of the exe in a scratch folder with a recorder registered for ".csv", and reads
// its windows, message boxes, files and what the shell was asked to open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "support.h"

namespace program_test {

using namespace test_support;
using namespace std::chrono_literals;

// The exe as built, or another build of it (a signed copy) that MORVEL_TEST_EXE names.
inline const std::string kMorvel =
    WindowsPath(std::getenv("MORVEL_TEST_EXE") ? std::getenv("MORVEL_TEST_EXE") : MORVEL_EXE);
inline const std::string kRecorder = WindowsPath(CSV_RECORDER_EXE);
inline constexpr auto kTimeout = 20s;

inline void SetRegistryValue(HKEY root, const char* key, const char* name, DWORD type,
                             const void* data, DWORD size) {
  HKEY opened;
  ASSERT_EQ(::RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
            ERROR_SUCCESS)
      << key;
  EXPECT_EQ(::RegSetValueExA(opened, name, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
  ::RegCloseKey(opened);
}

inline void SetRegistryString(HKEY root, const char* key, const std::string& value) {
  SetRegistryValue(root, key, nullptr, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// The dpi that programs started from now on see.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi) { Set(dpi); }
  ~ScreenDpi() { Set(96); }

 private:
  static void Set(DWORD dpi) {
    SetRegistryValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", REG_DWORD, &dpi,
                     sizeof dpi);
  }
};

class Program : public ::testing::Test {
 public:
  // The shell opens ".csv" with the recorder, as it would with the user's spreadsheet.
  static void RegisterRecorderForCsv() {
    SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.csv", "morveltest.csv");
    SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Classes\\morveltest.csv\\shell\\open\\command",
                      "\"" + kRecorder + "\" open \"%1\"");
  }

 protected:
  static void SetUpTestSuite() { RegisterRecorderForCsv(); }

  void SetUp() override {
    std::string records = records_.Path();
    records.pop_back();
    ::SetEnvironmentVariableA("MORVEL_RECORD_DIR", records.c_str());
  }

  void TearDown() override {
    // A capture's recorder may still be starting; let it finish before its folder goes.
    EXPECT_TRUE(WaitForRecordersToEnd());
  }

  // Starts a copy of morvel.exe that lies in exeDir_, from another working directory.
  Process Start(const std::string& exeName = "morvel.exe") {
    const std::string copy = exeDir_ / exeName;
    if (!IsFile(copy)) {
      EXPECT_TRUE(::CopyFileA(kMorvel.c_str(), copy.c_str(), TRUE)) << copy;
    }
    return Process(copy, workDir_.Path());
  }

  static HWND VisibleMainWindow(const Process& process) {
    for (HWND window : TopWindows(process.Id(), "TFrmVelsa")) {
      if (::IsWindowVisible(window)) return window;
    }
    return nullptr;
  }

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

  static MessageBoxSeen WaitForMessageBox(const Process& process) {
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (box = VisibleMessageBox(process)) != nullptr; }, kTimeout))
        << "no message box";
    return box ? ReadMessageBox(box) : MessageBoxSeen{};
  }

  static HWND Button(HWND form) { return ::FindWindowExA(form, nullptr, "Button", nullptr); }

  static void Click(HWND button) {
    RECT area;
    ::GetClientRect(button, &area);
    const LPARAM centre = MAKELPARAM(area.right / 2, area.bottom / 2);
    ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::PostMessageA(button, WM_LBUTTONUP, 0, centre);
  }

  // A key message's data: a repeat count of 1 and the key's scan code.
  static LPARAM KeyData(WPARAM key) {
    return 1 |
           static_cast<LPARAM>(::MapVirtualKeyA(static_cast<UINT>(key), 0 /* MAPVK_VK_TO_VSC */))
               << 16;
  }
  static void KeyDown(HWND target, WPARAM key) {
    ::PostMessageA(target, WM_KEYDOWN, key, KeyData(key));
  }
  // The key-downs a held key goes on sending, with the previous-state (auto-repeat) bit.
  static void KeyRepeats(HWND target, WPARAM key, int count) {
    for (int repeat = 0; repeat < count; ++repeat)
      ::PostMessageA(target, WM_KEYDOWN, key, KeyData(key) | LPARAM{1} << 30);
  }
  static void KeyUp(HWND target, WPARAM key) {
    ::PostMessageA(target, WM_KEYUP, key, KeyData(key) | LPARAM{3} << 30);
  }
  static void Key(HWND target, WPARAM key) {
    KeyDown(target, key);
    KeyUp(target, key);
  }

  // Presses OK with a directory standing at temp1.csv, so that the capture fails; the error box
  // that comes, checked to name that file.
  MessageBoxSeen PressFailingOnADirectory(const Process& process, HWND form) const {
    ::CreateDirectoryA((exeDir_ / "temp1.csv").c_str(), nullptr);
    SetClipboardText("x");
    Click(Button(form));
    const MessageBoxSeen box = WaitForMessageBox(process);
    EXPECT_EQ(box.text, CannotCreateMessage(exeDir_ / L"temp1.csv") + L".");
    return box;
  }

  std::vector<std::string> CaptureFiles() const { return ListFiles(exeDir_.Path(), "temp*.csv"); }

  // Until the capture is there and closed: while the program writes it, it lets others read but
  // not write, so an open that will not share writing fails.
  bool WaitForFile(const std::string& name) const {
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
    WaitUntil([&] { return ListFiles(records_.Path(), "*.txt").size() >= count; }, kTimeout);
    std::multiset<std::string> opened;
    for (const std::string& name : ListFiles(records_.Path(), "*.txt"))
      opened.insert(ReadBytes(records_ / name));
    return opened;
  }

  // Once every recorder the shell started has ended, what it was asked to open is all recorded.
  static bool WaitForRecordersToEnd() {
    return WaitUntil([] { return !ProcessRunning(L"csv_recorder.exe"); }, kTimeout);
  }
  // Checked once the program has ended or shown what comes after its last request, if any.
  void ExpectNothingOpened() const {
    EXPECT_TRUE(WaitForRecordersToEnd());
    EXPECT_EQ(WaitForOpened(0), std::multiset<std::string>{});
  }

  // As the recorder writes it: UTF-8.
  static std::string OpenRequestFor(const std::wstring& path) {
    return "open \"" + Utf8(path) + "\"";
  }
  std::string OpenRequest(const std::string& captureName) const {
    return OpenRequestFor(exeDir_ / Wide(captureName));
  }

  // Another program's hold on the clipboard, taken with a window so that it is real under Wine.
  class ClipboardHold {
   public:
    ClipboardHold()
        : window_(::CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr)),
          held_(::OpenClipboard(window_) != FALSE) {
      EXPECT_TRUE(held_);
    }
    ~ClipboardHold() { Release(); }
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

// Run under code page 932 and under 1252.
class CodePage : public Program {};

}  // namespace program_test
