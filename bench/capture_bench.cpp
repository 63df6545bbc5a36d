// Captures a large clipboard text as the program does (read, split, write) and sets that beside
// the floor: the same bytes written with a single WriteFile call. Prints times and peak memory.
//   morvel_capture_bench [MiB [KIND [cf-text]]]   (200 MiB of LF-broken rows by default)
// KIND is what is on the clipboard, MiB its size there:
//   lf, crlf      CF_TEXT rows with LF or CR LF breaks, in code page 932
//   utf16         CF_UNICODETEXT rows that the code page holds: saved in it
//   utf16-utf8    CF_UNICODETEXT rows with a character outside it: saved as UTF-8
//   utf16-utf8-start, utf16-utf8-end
//                 CF_UNICODETEXT rows the code page holds but for one character outside it, in
//                 the first row or the last: saved as UTF-8
// Unicode text is also set beside one conversion: the clipboard's UTF-16 turned into UTF-8 by one
// WideCharToMultiByte and written by one WriteFile, with no CR added.
// cf-text reads the clipboard as the program did before it took Unicode text: CF_TEXT alone.
#include <windows.h>
// psapi.h needs windows.h before it.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_rows.h"
#include "capture_files.h"
#include "memory_stream.h"
#include "platform/clipbrd.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}
double MiB(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

SIZE_T PrivateBytes(bool peak) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return peak ? counters.PeakPagefileUsage : counters.PagefileUsage;
}

// The bytes in a new file, in one WriteFile.
BOOL WriteNewFile(const std::wstring& name, const std::string& bytes) {
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD done = 0;
  const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  ::CloseHandle(file);
  return ok;
}

std::wstring TempDirectory() {
  wchar_t path[MAX_PATH];
  ::GetTempPathW(MAX_PATH, path);
  std::wstring directory =
      std::wstring(path) + L"morvel-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(directory.c_str(), nullptr);
  return directory;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const std::size_t size = mib << 20;
  const std::string kind = argc > 2 ? argv[2] : "lf";
  const bool cfTextOnly = argc > 3 && std::string(argv[3]) == "cf-text";
  if (!PutRowsOnClipboard(size, kind)) {
    std::fprintf(stderr, "cannot put %zu MiB on the clipboard\n", mib);
    return 1;
  }
  const std::wstring directory = TempDirectory();
  const SIZE_T before = PrivateBytes(false);
  const auto readClipboard = [cfTextOnly](TStringList& lines) {
    if (cfTextOnly) {
      lines.SetText(Clipboard()->AsText());
    } else {
      ReadClipboardText(lines);
    }
  };

  // The capture, as the program runs it; several rounds, since the first meets a cold cache.
  constexpr int kRounds = 3;
  double readMs[kRounds], writeMs[kRounds], floorMs[kRounds];
  SIZE_T peak = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    TStringList lines;
    const long long number = FirstFreeCaptureNumber(directory);
    readClipboard(lines);
    const auto read = Clock::now();
    const std::wstring captured = SaveAsNewCaptureFile(lines, directory, number);
    const auto written = Clock::now();
    if (round == 0) peak = PrivateBytes(true);
    readMs[round] = Ms(read - start);
    writeMs[round] = Ms(written - read);
    ::DeleteFileW(captured.c_str());
  }

  // The floor: the finished bytes, already in memory, in one WriteFile.
  test_support::MemoryStream finished;
  {
    TStringList lines;
    readClipboard(lines);
    lines.SaveToStream(finished);
  }
  const std::string& bytes = finished.bytes;
  const std::wstring floorName = directory + L"floor.csv";
  BOOL ok = TRUE;
  for (int round = 0; round < kRounds; ++round) {
    const auto floorStart = Clock::now();
    ok &= WriteNewFile(floorName, bytes);
    floorMs[round] = Ms(Clock::now() - floorStart);
    ::DeleteFileW(floorName.c_str());
  }

  // One conversion: what a plain program does with the Unicode text, with no CR added.
  double conversionMs[kRounds] = {};
  const bool unicode = kind.rfind("utf16", 0) == 0;
  for (int round = 0; unicode && round < kRounds; ++round) {
    const auto conversionStart = Clock::now();
    const std::string utf8 = ClipboardUnicodeAsUtf8();
    ok &= WriteNewFile(floorName, utf8);
    conversionMs[round] = Ms(Clock::now() - conversionStart);
    ::DeleteFileW(floorName.c_str());
  }

  const auto best = [](const double* values) {
    return *std::min_element(values, values + kRounds);
  };
  const double mibOut = MiB(double(bytes.size()));
  const bool utf8 = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
  std::printf(
      "%s text %.1f MiB%s -> %s file %.1f MiB; best of %d rounds (first round in brackets)\n",
      kind.c_str(), MiB(double(size)), cfTextOnly ? " read as CF_TEXT" : "",
      utf8 ? "UTF-8" : "ANSI", mibOut, kRounds);
  std::printf("%-44s %8.1f ms (%7.1f)\n", "capture: clipboard read", best(readMs), readMs[0]);
  std::printf("%-44s %8.1f ms (%7.1f)  %6.0f MiB/s\n", "capture: split and write, 1 MiB blocks",
              best(writeMs), writeMs[0], mibOut / (best(writeMs) / 1000));
  std::printf("%-44s %8.1f ms (%7.1f)  %6.0f MiB/s%s\n",
              "floor: one WriteFile of the finished bytes", best(floorMs), floorMs[0],
              mibOut / (best(floorMs) / 1000), ok ? "" : "  (FAILED)");
  if (unicode) {
    double captureMs[kRounds];
    for (int round = 0; round < kRounds; ++round) captureMs[round] = readMs[round] + writeMs[round];
    std::printf("%-44s %8.1f ms (%7.1f)\n", "capture: all of it", best(captureMs), captureMs[0]);
    std::printf("%-44s %8.1f ms (%7.1f)  capture %.2f x this\n",
                "one conversion to UTF-8 and one WriteFile", best(conversionMs), conversionMs[0],
                best(captureMs) / best(conversionMs));
  }
  std::printf("%-44s %8.1f MiB  (%.2f x the clipboard text)\n", "capture: peak memory added",
              MiB(double(peak - before)), double(peak - before) / double(size));

  ::RemoveDirectoryW(directory.c_str());
  return 0;
}
