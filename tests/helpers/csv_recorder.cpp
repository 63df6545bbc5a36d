// Registered as the ".csv" program in the test prefix. Each start writes one file into
// %MORVEL_RECORD_DIR%, named by its process, holding its command line after the program name,
// as UTF-8: the paths it is given may hold characters no ANSI code page has.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name, which may be quoted.
const wchar_t* Arguments(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    for (++at; *at && *at != L'"';) ++at;
    if (*at) ++at;
  } else {
    while (*at && *at != L' ' && *at != L'\t') ++at;
  }
  while (*at == L' ' || *at == L'\t') ++at;
  return at;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char directory[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableA("MORVEL_RECORD_DIR", directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  const std::wstring arguments = Arguments(::GetCommandLineW());
  std::string utf8(arguments.size() * 3, '\0');
  utf8.resize(static_cast<std::size_t>(
      ::WideCharToMultiByte(CP_UTF8, 0, arguments.data(), static_cast<int>(arguments.size()),
                            utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
  // Named by the process id and its start time: Wine and Windows reuse ids.
  FILETIME started{}, unused{};
  ::GetProcessTimes(::GetCurrentProcess(), &started, &unused, &unused, &unused);
  const unsigned long long startTime =
      (static_cast<unsigned long long>(started.dwHighDateTime) << 32) | started.dwLowDateTime;
  const std::string path = std::string(directory) + "\\" + std::to_string(::GetCurrentProcessId()) +
                           "-" + std::to_string(startTime) + ".txt";
  const std::string partial = path + ".part";
  // Written under another name first, so a reader never sees half a record.
  HANDLE file = ::CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const BOOL ok =
      ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && ::MoveFileA(partial.c_str(), path.c_str()) ? 0 : 4;
}
