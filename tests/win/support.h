#pragma once
// What the Windows tests share: scratch folders, files, the clipboard and other processes.

#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "same_bytes.h"

namespace test_support {

// A test's own function in one of the layer's seams, for one scope.
template <class Function>
class ScopedSeam {
 public:
  ScopedSeam(Function& seam, Function replacement)
      : seam_(seam), original_(std::exchange(seam, replacement)) {}
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;
  ~ScopedSeam() { seam_ = original_; }

 private:
  Function& seam_;
  Function original_;
};

// The system's file-creation message for a file name, and its stream write message.
std::wstring CannotCreateMessage(const std::wstring& fileName);
extern const std::wstring kWriteErrorMessage;

// ANSI code page text as UTF-16, and UTF-16 as UTF-8 (what the recorder writes).
std::wstring Wide(const std::string& ansi);
std::string Utf8(const std::wstring& text);

// A Unix path as Wine's Z: drive shows it.
std::string WindowsPath(const std::string& unixPath);

// A new empty folder, removed with all it holds when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();
  // Ends with "\".
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  std::wstring operator/(const std::wstring& name) const { return Wide(path_) + name; }

 private:
  std::string path_;
};

void RemoveTree(const std::string& path);
std::string ReadBytes(const std::string& path);
std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Names in a folder matching the pattern ("temp*.csv"), sorted.
std::vector<std::string> ListFiles(const std::string& directory, const char* pattern);
std::vector<std::wstring> ListFiles(const std::wstring& directory, const wchar_t* pattern);

// Exactly these bytes as CF_TEXT, with the NUL Windows expects after them.
void SetClipboardText(const std::string& bytes);
// Exactly this text as CF_UNICODETEXT, as a Unicode program puts it there.
void SetClipboardUnicodeText(const std::u16string& text);
// Only a bitmap, so no text can be had.
void SetClipboardImage();
void ClearClipboard();

// The text a program would write for `text`: every break as CR LF, the last line ended.
std::string ExpectedFileBytes(const std::string& text);

// How high "0" measures in the program's form font (the Japanese face, Shift-JIS) of that height.
int ZeroHeightInFormFont(int fontHeight);

// Polls until `probe` is true or the time is up; returns what it last saw.
bool WaitUntil(const std::function<bool()>& probe, std::chrono::milliseconds timeout);

// A started process, ended when the object goes unless it has ended by itself.
class Process {
 public:
  Process(const std::string& exePath, const std::string& workingDirectory);
  Process(const std::wstring& exePath, const std::wstring& workingDirectory);
  Process(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();
  DWORD Id() const { return info_.dwProcessId; }
  bool HasExited() const;
  // The exit code, or STILL_ACTIVE when it has not ended in time.
  DWORD WaitForExit(std::chrono::milliseconds timeout);

 private:
  PROCESS_INFORMATION info_{};
};

// True while a process of that exe name ("csv_recorder.exe") runs.
bool ProcessRunning(const wchar_t* exeName);

// The process's top-level windows of a class ("#32770" for message boxes).
std::vector<HWND> TopWindows(DWORD processId, const char* className);
std::string WindowText(HWND window);
std::wstring WindowTextW(HWND window);

struct MessageBoxSeen {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
  std::string ansiText;   // as the ANSI code page gives it
  LPCSTR icon = nullptr;  // IDI_HAND, IDI_EXCLAMATION, ... as its pixels match best; null for none
};
MessageBoxSeen ReadMessageBox(HWND box);
void DismissMessageBox(HWND box);
// The next message box this process shows, read and then dismissed, from another thread: for a
// box shown by the code under test, whose call returns only once the box is gone.
std::future<MessageBoxSeen> DismissNextMessageBox();

}  // namespace test_support
