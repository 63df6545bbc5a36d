// Start-up time, launch to window visible: morvel.exe (capturing a small text) against a trivial
// Win32 program, each started several times. With ONE_CONVERSION.EXE and MiB, also a large Unicode
// text with one character the code page lacks, near its start and at its end: morvel.exe (saving
// it as UTF-8 and asking the shell to open it, then showing its window) against a plain program
// that does the same with one conversion.
//   startup_bench MORVEL.EXE TRIVIAL.EXE [ONE_CONVERSION.EXE MiB]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_rows.h"
#include "clipboard_setter.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  char name[32] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (owner == search.processId && ::IsWindowVisible(window) && std::string(name) != "#32770") {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// What a run left beside its exe: the capture, or the plain program's file.
void RemoveCsvFilesBeside(const std::string& exe) {
  const std::string folder = exe.substr(0, exe.find_last_of("\\/") + 1);
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((folder + "*.csv").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    ::DeleteFileA((folder + found.cFileName).c_str());
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

double LaunchToVisibleMs(const std::string& exe) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string commandLine = "\"" + exe + "\"";
  const auto start = Clock::now();
  if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return -1;
  }
  Search search{process.dwProcessId, nullptr};
  while (!search.found && Clock::now() - start < std::chrono::seconds(20)) {
    ::EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(1);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (search.found) ::PostMessageA(search.found, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
    ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  RemoveCsvFilesBeside(exe);
  return search.found ? ms : -1;
}

// The best and the median time.
std::pair<double, double> Report(const char* what, const std::string& exe, int runs = 7) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) times.push_back(LaunchToVisibleMs(exe));
  std::sort(times.begin(), times.end());
  const std::pair<double, double> result{times.front(), times[times.size() / 2]};
  std::printf("%-34s best %7.1f ms  median %7.1f ms\n", what, result.first, result.second);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench MORVEL.EXE TRIVIAL.EXE\n");
    return 2;
  }
  if (!PutClipboardText("a,b\nc,d\n")) return 1;
  Report("morvel.exe (one capture)", argv[1]);
  Report("trivial Win32 window", argv[2]);
  if (argc < 5) return 0;
  const std::size_t mib = std::strtoul(argv[4], nullptr, 10);
  for (const char* kind : {"utf16-utf8-start", "utf16-utf8-end"}) {
    if (!PutRowsOnClipboard(mib << 20, kind)) return 1;
    std::printf("%s, %zu MiB of UTF-16 saved as UTF-8:\n", kind, mib);
    const auto morvel = Report("  morvel.exe", argv[1], 5);
    const auto plain = Report("  one conversion", argv[3], 5);
    std::printf("  morvel.exe / one conversion: best %.2f x, median %.2f x\n",
                morvel.first / plain.first, morvel.second / plain.second);
  }
  return 0;
}
