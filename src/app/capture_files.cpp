#include "capture_files.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/clipbrd.h"
#include "platform/exceptions.h"
#include "platform/win32/application.h"

void ReadClipboardText(TStringList& lines) {
  ClipboardText text = Clipboard()->AsTextWithoutLoss();
  if (text.isUtf16) {
    lines.SetUnicodeText(std::move(text.utf16));
  } else {
    lines.SetText(std::move(text.ansi));
  }
}

std::wstring CaptureDirectory() {
  return OrdinaryPath(ExtractFilePath(Application->ExeName()));
}

std::wstring CaptureFileName(const std::wstring& directory, long long number) {
  const AnsiString digits = IntToStr(number);
  return directory + L"temp" + std::wstring(digits.begin(), digits.end()) + L".csv";
}

std::optional<long long> CaptureNumberOf(const std::wstring& fileName) {
  constexpr std::size_t kAffixes = 4 + 4;  // "temp", ".csv"
  // More digits than a long long holds name no number a search could reach.
  constexpr std::size_t kMostDigits = 18;
  if (fileName.size() <= kAffixes || fileName.size() > kAffixes + kMostDigits) return std::nullopt;
  const std::wstring_view name = fileName;
  if (!SameFileName(name.substr(0, 4), L"temp") ||
      !SameFileName(name.substr(name.size() - 4), L".csv")) {
    return std::nullopt;
  }
  const std::wstring_view digits = name.substr(4, name.size() - kAffixes);
  if (digits[0] == L'0') return std::nullopt;
  long long number = 0;
  for (const wchar_t digit : digits) {
    if (digit < L'0' || digit > L'9') return std::nullopt;
    number = number * 10 + (digit - L'0');
  }
  return number;
}

long long FirstFreeCaptureNumberByTesting(const std::wstring& directory, long long first) {
  long long number = first;
  while (FileExists(CaptureFileName(directory, number))) ++number;
  return number;
}

std::optional<long long> FirstFreeCaptureNumberByListing(const std::wstring& directory,
                                                         long long first) {
  std::vector<long long> taken;
  const bool listed =
      FindFiles(directory, L"temp*.csv", [&](const std::wstring& name, bool isDirectory) {
        // A directory takes no number: the creation then fails on it, naming it.
        if (isDirectory) return;
        const std::optional<long long> number = CaptureNumberOf(name);
        if (number && *number >= first) taken.push_back(*number);
      });
  if (!listed) return std::nullopt;
  std::sort(taken.begin(), taken.end());
  long long number = first;
  for (const long long n : taken) {
    if (n > number) break;
    if (n == number) ++number;
  }
  return number;
}

long long FirstFreeCaptureNumber(const std::wstring& directory, long long first) {
  // A folder that may be written but not listed is still searched, name by name.
  if (const std::optional<long long> listed = FirstFreeCaptureNumberByListing(directory, first))
    return *listed;
  return FirstFreeCaptureNumberByTesting(directory, first);
}

std::wstring SaveAsNewCaptureFile(const TStringList& lines, const std::wstring& directory,
                                  long long number) {
  for (;;) {
    const std::wstring fileName = CaptureFileName(directory, number);
    try {
      lines.SaveToFile(fileName);
      return fileName;
    } catch (const EFCreateError& error) {
      // Creation is exclusive, so "exists" is a file made since the search, a link (which reports
      // its own attributes, so even a dangling one takes a number on Windows), a file whose
      // attributes could not be read (another user's, or a network error), or a directory. Only
      // a directory fails the capture, naming it; anything else is a name someone has, passed by.
      const bool nameTaken = error.LastError() == ERROR_FILE_EXISTS && !DirectoryExists(fileName);
      if (!nameTaken) throw;
      number = FirstFreeCaptureNumber(directory, number + 1);
    }
  }
}
