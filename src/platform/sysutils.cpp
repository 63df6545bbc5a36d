#include "platform/sysutils.h"

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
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
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\')
    return std::wstring(kExtendedPrefix) + std::wstring(path);
  return std::wstring(path);
}

std::wstring OrdinaryPath(std::wstring_view path) {
  if (StartsWith(path, kExtendedUncPrefix))
    return L"\\\\" + std::wstring(path.substr(kExtendedUncPrefix.size()));
  if (StartsWith(path, kExtendedPrefix)) return std::wstring(path.substr(kExtendedPrefix.size()));
  return std::wstring(path);
}

AnsiString IntToStr(long long value) {
  return std::to_string(value);
}
