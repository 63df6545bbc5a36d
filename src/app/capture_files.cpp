#include "capture_files.h"

#include <windows.h>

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

long long FirstFreeCaptureNumber(const std::wstring& directory, long long first) {
  long long number = first;
  while (FileExists(CaptureFileName(directory, number))) ++number;
  return number;
}

std::wstring SaveAsNewCaptureFile(const TStringList& lines, const std::wstring& directory,
                                  long long number) {
  for (;;) {
    const std::wstring fileName = CaptureFileName(directory, number);
    try {
      lines.SaveToFile(fileName);
      return fileName;
    } catch (const EFCreateError& error) {
      // Creation is exclusive, so "exists" here is a file that appeared since the search, or a
      // directory or dangling link at the name; only the first is someone else's capture.
      const bool takenMeanwhile = error.LastError() == ERROR_FILE_EXISTS && FileExists(fileName);
      if (!takenMeanwhile) throw;
      number = FirstFreeCaptureNumber(directory, number + 1);
    }
  }
}
