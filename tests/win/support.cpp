/*
 * Gives the Windows tests their shared helpers: text conversions, scratch folders removed with
 * their contents, file reads and writes, clipboard setup, started processes, and reading and
 * dismissing message boxes. Scratch folders and processes are tied to object lifetimes, so the
 * folder goes, and a child still running is ended, when the object does. A message box shown by
 * the code under test blocks the thread that showed it, so DismissNextMessageBox finds it from
 * another thread by polling with WaitUntil, reads it through ReadMessageBox, then posts OK. The
 * box's icon is told by drawing each standard icon and comparing its pixels with what the screen
 * shows.
 */
#include "support.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "clipboard_setter.h"
#include "platform/sysutils.h"

namespace test_support {

std::wstring CannotCreateMessage(const std::wstring& fileName) {
  // The file name goes between the two fixed parts, with a space on each side of it.
  return L"\uFF8C\uFF67\uFF72\uFF99 " + fileName +
         L" \u3092\u4F5C\u6210\u3067\u304D\u307E\u305B\u3093";
}

const std::wstring kWriteErrorMessage =
    L"\uFF7D\uFF84\uFF98\uFF70\uFF91\u3078\u306E\u66F8\u304D\u8FBC\u307F\uFF74\uFF97\uFF70";

std::wstring Wide(const std::string& ansi) {
  return AnsiToWide(ansi);
}

std::string Utf8(const std::wstring& text) {
  // A UTF-16 unit yields at most three UTF-8 bytes (a surrogate pair is two units for four bytes),
  // so this buffer is always large enough; e.g. L"é" gets 3 bytes and is cut to 2.
  std::string utf8(text.size() * 3, '\0');
  // The conversion returns 0 on failure or empty input, leaving an empty string.
  utf8.resize(static_cast<std::size_t>(
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

std::string WindowsPath(const std::string& unixPath) {
  // E.g. "/tmp/a b" becomes "Z:\tmp\a b".
  std::string path = "Z:" + unixPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

ScratchDir::ScratchDir() {
  // Shared by every ScratchDir in the process, so two folders made by one test never collide; the
  // process id keeps parallel test processes apart.
  static std::atomic<int> counter{0};
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  // GetTempPathA's result ends with a backslash, so the name is appended directly; path_ ends with
  // one too, which operator/ relies on.
  path_ = std::string(temp) + "morvel-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
          std::to_string(counter++) + "\\";
  // Clears a leftover folder of the same name from an earlier process that had this id, so the
  // folder starts empty and CreateDirectoryA does not fail on it.
  RemoveTree(path_);
  if (!::CreateDirectoryA(path_.c_str(), nullptr)) throw std::runtime_error("cannot make " + path_);
}

ScratchDir::~ScratchDir() {
  RemoveTree(path_);
}

namespace {

// Wide, since a name's last byte may be 0x5C under a double-byte code page, like a separator.
void RemoveWideTree(const std::wstring& base) {
  WIN32_FIND_DATAW found;
  // If base is missing the search fails and only the final RemoveDirectoryW is tried, which then
  // fails quietly; no error here is reported.
  HANDLE search = ::FindFirstFileW((base + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // The "." and ".." entries would recurse into the folder itself and its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = base + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Depth first: a folder's contents go before RemoveDirectoryW is called on it, since a
        // non-empty folder cannot be removed.
        RemoveWideTree(child);
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(base.c_str());
}

}  // namespace

void RemoveTree(const std::string& path) {
  std::wstring base = Wide(path);
  // Dropped so child paths get a single separator ("dir\\name", not "dir\\\\name").
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  RemoveWideTree(base);
}

std::string ReadBytes(const std::string& path) {
  return ReadBytes(Wide(path));
}

std::string ReadBytes(const std::wstring& path) {
  // Sharing deletion too: a file just renamed into place (the recorder's records) is listed while
  // MoveFile still holds it open for deletion, and would not open for a moment otherwise.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + Utf8(path));
  // Only the low 32 bits of the size are taken.
  std::string bytes(::GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and counts as read.
  const BOOL ok = bytes.empty() ||
                  ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  ::CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot read " + Utf8(path));
  // The read count can be below the size taken earlier if the file shrank in between.
  bytes.resize(bytes.empty() ? 0 : read);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file; sharing 0 keeps others out only while the handle is
  // open.
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

bool IsFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  // A missing path gives INVALID_FILE_ATTRIBUTES, so both IsFile and IsDirectory answer false for
  // it.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ListFiles(const std::string& directory, const char* pattern) {
  std::vector<std::string> names;
  for (const std::wstring& name : ListFiles(Wide(directory), Wide(pattern).c_str())) {
    // Under a double-byte code page each UTF-16 unit becomes at most two bytes.
    std::string ansi(name.size() * 2, '\0');
    ansi.resize(static_cast<std::size_t>(
        ::WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), ansi.data(),
                              static_cast<int>(ansi.size()), nullptr, nullptr)));
    names.push_back(ansi);
  }
  // Sorted again because the converted bytes may order differently from the wide names.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> ListFiles(const std::wstring& directory, const wchar_t* pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  // The pattern is appended directly, so directory must end with a separator, as ScratchDir paths
  // do.
  HANDLE search = ::FindFirstFileW((directory + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Folders matching the pattern are left out.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

void SetClipboardText(const std::string& bytes) {
  ASSERT_TRUE(PutClipboardText(bytes))
      << "cannot put " << bytes.size() << " bytes on the clipboard";
}

void SetClipboardUnicodeText(const std::u16string& text) {
  ASSERT_TRUE(PutClipboardUnicodeText(text))
      << "cannot put " << text.size() << " characters on the clipboard";
}

void SetClipboardImage() {
  HDC screen = ::GetDC(nullptr);
  // An 8 by 8 bitmap matching the screen's format, so the clipboard holds no text format.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
  ::ReleaseDC(nullptr, screen);
  ASSERT_TRUE(ReplaceClipboard(CF_BITMAP, bitmap));
}

void ClearClipboard() {
  ASSERT_TRUE(ReplaceClipboard(0, nullptr));
}

std::string ExpectedFileBytes(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '\r') {
      // A CR LF pair counts as one break, as does a lone CR or LF.
      if (i < text.size() && text[i] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
      // A last line without a break gets one; e.g. "a\r\nb" gives "a\r\nb\r\n", "x" gives "x\r\n",
      // and "" stays empty.
      if (i == text.size()) out += "\r\n";
    }
  }
  return out;
}

int ZeroHeightInFormFont(int fontHeight) {
  HFONT font = ::CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                             L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  HDC dc = ::GetDC(nullptr);
  // The old font is put back before the new one is deleted, since a font still selected into a DC
  // must not be deleted.
  HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE zero{};
  ::GetTextExtentPoint32W(dc, L"0", 1, &zero);
  ::SelectObject(dc, previous);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  return zero.cy;
}

bool WaitUntil(const std::function<bool()>& probe, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The probe runs before the deadline is checked, so even a zero timeout probes once; polls are
    // 10 ms apart.
    if (probe()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Process::Process(const std::string& exePath, const std::string& workingDirectory)
    : Process(Wide(exePath), Wide(workingDirectory)) {}

Process::Process(const std::wstring& exePath, const std::wstring& workingDirectory) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // CreateProcessW needs a writable command line; quoting the path keeps a path with spaces as one
  // argument.
  std::wstring commandLine = L"\"" + exePath + L"\"";
  if (!::CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup,
                        &info_)) {
    // GetLastError is read before any other call can reset it.
    throw std::runtime_error("cannot start " + Utf8(exePath) + ", error " +
                             std::to_string(::GetLastError()));
  }
}

Process::Process(Process&& other) noexcept : info_(other.info_) {
  // Zeroed so the moved-from object's destructor sees a null process handle and does nothing.
  other.info_ = {};
}

Process::~Process() {
  if (!info_.hProcess) return;
  // A child still running is ended with exit code 99 and given up to five seconds to go before its
  // handles are closed.
  if (!HasExited()) {
    ::TerminateProcess(info_.hProcess, 99);
    ::WaitForSingleObject(info_.hProcess, 5000);
  }
  ::CloseHandle(info_.hThread);
  ::CloseHandle(info_.hProcess);
}

bool Process::HasExited() const {
  return ::WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0;
}

DWORD Process::WaitForExit(std::chrono::milliseconds timeout) {
  ::WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count()));
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

namespace {

struct WindowSearch {
  DWORD processId;
  const char* className;
  std::vector<HWND> found;
};

// Called by EnumWindows once per top-level window; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // Class names longer than 63 characters are cut and then never match.
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (owner == search.processId && std::string(name) == search.className)
    search.found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> TopWindows(DWORD processId, const char* className) {
  WindowSearch search{processId, className, {}};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowText(HWND window) {
  // Text longer than 1023 characters is cut.
  char text[1024] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

std::wstring WindowTextW(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

namespace {

// Pixels of the area an icon takes, drawn on the box's own background.
std::vector<COLORREF> Pixels(HDC source, int x, int y, int width, int height) {
  std::vector<COLORREF> pixels;
  // Row by row, so the same index names the same pixel in any two vectors built with one size.
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column)
      pixels.push_back(::GetPixel(source, x + column, y + row));
  }
  return pixels;
}

LPCSTR MatchIcon(HWND iconStatic) {
  RECT area;
  ::GetWindowRect(iconStatic, &area);
  const int width = ::GetSystemMetrics(SM_CXICON), height = ::GetSystemMetrics(SM_CYICON);
  HDC screen = ::GetDC(nullptr);
  // Read from the screen at the static's screen rectangle, so the box must be showing and not
  // covered.
  const auto shown = Pixels(screen, area.left, area.top, width, height);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP canvas = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = ::SelectObject(memory, canvas);
  LPCSTR best = nullptr;
  // One more than the most pixels that can differ, so the first candidate is always taken.
  long bestDifference = width * height + 1;
  for (LPCSTR candidate : {IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION}) {
    RECT all{0, 0, width, height};
    // The box may paint its own background; take it from the corner of what is shown.
    HBRUSH background = ::CreateSolidBrush(shown[0]);
    ::FillRect(memory, &all, background);
    ::DeleteObject(background);
    ::DrawIconEx(memory, 0, 0, ::LoadIconA(nullptr, candidate), width, height, 0, nullptr,
                 DI_NORMAL);
    const auto drawn = Pixels(memory, 0, 0, width, height);
    long difference = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) difference += drawn[i] != shown[i];
    // Strictly less, so on a tie the earlier candidate in the list stays.
    if (difference < bestDifference) {
      bestDifference = difference;
      best = candidate;
    }
  }
  ::SelectObject(memory, previous);
  ::DeleteObject(canvas);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  // Nothing like any of them: no icon.
  return bestDifference * 4 < width * height ? best : nullptr;
}

}  // namespace

MessageBoxSeen ReadMessageBox(HWND box) {
  MessageBoxSeen seen;
  seen.window = box;
  seen.caption = WindowTextW(box);
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
  seen.text = text;
  // Twice the wide buffer, as each unit can become two bytes under a double-byte code page.
  char ansi[2048] = {};
  ::GetDlgItemTextA(box, 0xFFFF, ansi, sizeof ansi);
  seen.ansiText = ansi;
  // If more than one visible icon static exists, the last one read sets seen.icon.
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    ::GetClassNameA(child, name, sizeof name);
    const LONG style = ::GetWindowLongA(child, GWL_STYLE);
    if (std::string(name) == "Static" && (style & SS_TYPEMASK) == SS_ICON &&
        ::IsWindowVisible(child)) {
      // Read once the box has painted it, which under load may be a while after it shows.
      WaitUntil([&] { return (seen.icon = MatchIcon(child)) != nullptr; },
                std::chrono::seconds(10));
    }
  }
  return seen;
}

void DismissMessageBox(HWND box) {
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([box] { return !::IsWindow(box); }, std::chrono::seconds(10)))
      << "the box stays";
}

std::future<MessageBoxSeen> DismissNextMessageBox() {
  // A thread of its own, because the code under test shows the box from the test thread and
  // returns only when the box is gone.
  return std::async(std::launch::async, [] {
    HWND box = nullptr;
    WaitUntil(
        [&] {
          // "#32770" is the dialog class message boxes use; the last visible one listed wins.
          for (HWND window : TopWindows(::GetCurrentProcessId(), "#32770")) {
            if (::IsWindowVisible(window)) box = window;
          }
          return box != nullptr;
        },
        std::chrono::seconds(60));
    // After a minute with no box, a MessageBoxSeen with a null window is returned.
    if (!box) return MessageBoxSeen{};
    const MessageBoxSeen seen = ReadMessageBox(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    return seen;
  });
}

bool ProcessRunning(const wchar_t* exeName) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool running = false;
  // Stops at the first match; a failed snapshot reports not running.
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !running;
       more = ::Process32NextW(snapshot, &entry)) {
    // The comparison ignores case, so "CSV_RECORDER.EXE" matches too.
    running = ::lstrcmpiW(entry.szExeFile, exeName) == 0;
  }
  ::CloseHandle(snapshot);
  return running;
}

}  // namespace test_support
