#include "platform/sysutils.h"

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

wchar_t AsciiLower(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The system takes "UNC" in any case.
bool StartsWithExtendedUnc(std::wstring_view path) {
  if (path.size() < kExtendedUncPrefix.size()) return false;
  for (std::size_t i = 0; i < kExtendedUncPrefix.size(); ++i) {
    if (AsciiLower(path[i]) != AsciiLower(kExtendedUncPrefix[i])) return false;
  }
  return true;
}

// "X:\" at the start.
bool StartsWithDriveRoot(std::wstring_view path) {
  const bool letter =
      path.size() >= 3 && AsciiLower(path[0]) >= L'a' && AsciiLower(path[0]) <= L'z';
  return letter && path[1] == L':' && path[2] == L'\\';
}

// Index one past the last path separator, or 0 when there is none.
std::size_t FileNameStart(std::wstring_view path) {
  const std::size_t last = path.find_last_of(L"\\:");
  return last == std::wstring_view::npos ? 0 : last + 1;
}

}  // namespace

std::wstring ExtractFilePath(std::wstring_view path) {
  return std::wstring(path.substr(0, FileNameStart(path)));
}

std::wstring ExtractFileName(std::wstring_view path) {
  return std::wstring(path.substr(FileNameStart(path)));
}

std::wstring ExtendedLengthPath(std::wstring_view path) {
  // "\\?\" and "\\.\" paths are device or extended forms already.
  if (StartsWith(path, kExtendedPrefix) || StartsWith(path, L"\\\\.\\")) return std::wstring(path);
  if (StartsWith(path, L"\\\\"))
    return std::wstring(kExtendedUncPrefix) + std::wstring(path.substr(2));
  if (StartsWithDriveRoot(path)) return std::wstring(kExtendedPrefix) + std::wstring(path);
  return std::wstring(path);
}

std::wstring OrdinaryPath(std::wstring_view path) {
  if (StartsWithExtendedUnc(path))
    return L"\\\\" + std::wstring(path.substr(kExtendedUncPrefix.size()));
  if (!StartsWith(path, kExtendedPrefix)) return std::wstring(path);
  const std::wstring_view rest = path.substr(kExtendedPrefix.size());
  if (StartsWithDriveRoot(rest)) return std::wstring(rest);
  // A volume or device path ("\\?\Volume{...}\") has no ordinary form; without its prefix it
  // would be a relative path.
  return std::wstring(path);
}

bool IsNetworkPath(std::wstring_view path) {
  if (StartsWithExtendedUnc(path)) return true;
  return StartsWith(path, L"\\\\") && !StartsWith(path, kExtendedPrefix) &&
         !StartsWith(path, L"\\\\.\\");
}

AnsiString IntToStr(long long value) {
  return std::to_string(value);
}
