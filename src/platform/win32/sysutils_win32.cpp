/*
 * Answers file-system and text questions through Win32: whether a name is an existing file or
 * folder, whether two names match as file systems compare them, and which entries a folder holds.
 * It also converts ANSI text to UTF-16 and turns system error codes into text. The attribute and
 * search calls go through replaceable function pointers, and paths pass through ExtendedLengthPath
 * first.
 */
#include <windows.h>

#include "platform/sysutils.h"
#include "platform/win32/file_queries.h"
#include "platform/win32/handles.h"

GetFileAttributesFunction GetFileAttributesCall = &::GetFileAttributesW;
FindFirstFileExFunction FindFirstFileExCall = &::FindFirstFileExW;
FindNextFileFunction FindNextFileCall = &::FindNextFileW;

bool FileExists(const std::wstring& fileName) {
  const DWORD attributes = GetFileAttributesCall(ExtendedLengthPath(fileName).c_str());
  // Any failure gives INVALID_FILE_ATTRIBUTES, so the name counts as absent.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesCall(ExtendedLengthPath(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SameFileName(std::wstring_view a, std::wstring_view b) {
  // The system's own upper-case table, as file systems use it.
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool FindFiles(const std::wstring& directory, const wchar_t* pattern,
               const std::function<void(const std::wstring& name, bool isDirectory)>& found) {
  WIN32_FIND_DATAW entry;
  // Basic: no short names to fetch; large fetch: fewer round trips to a share.
  UniqueFindHandle search(FindFirstFileExCall(ExtendedLengthPath(directory + pattern).c_str(),
                                              FindExInfoBasic, &entry, FindExSearchNameMatch,
                                              nullptr, FIND_FIRST_EX_LARGE_FETCH));
  // True, with no callback, when nothing matches; any other failure to start is false.
  if (!search) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    found(entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileCall(search.Get(), &entry));
  // True only when the listing ran to its end; a failure partway is false, after the names found
  // so far were reported.
  return ::GetLastError() == ERROR_NO_MORE_FILES;
}

std::wstring AnsiToWide(std::string_view text, unsigned codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call measures and the second fills; a failure measures 0 and gives an empty string.
  const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::wstring SysErrorMessage(std::uint32_t error, bool withFinalStop) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // If FormatMessageW fails, buffer stays null and length is 0, so text is empty and the "error N"
  // form is returned.
  std::wstring text(buffer ? buffer : L"", length);
  if (buffer) ::LocalFree(buffer);
  for (wchar_t& c : text) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  while (!text.empty() && text.back() == L' ') text.pop_back();
  if (text.empty()) return L"error " + std::to_wstring(error);
  // Japanese texts end with an ideographic full stop.
  if (!withFinalStop && (text.back() == L'.' || text.back() == L'\u3002')) text.pop_back();
  return text;
}
