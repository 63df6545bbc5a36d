#pragma once
// Strings, file names and numbers. Text is 8-bit, in the system's ANSI code page, and is never
// converted on its way from the clipboard into a file. File names are UTF-16: a folder's name may
// hold characters that no ANSI code page has.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

using AnsiString = std::string;

// Everything up to and including the last "\" or ":"; empty when there is none.
std::wstring ExtractFilePath(std::wstring_view path);
// What follows ExtractFilePath's part.
std::wstring ExtractFileName(std::wstring_view path);

// The form of a full path that the file API takes at any length, without the system's long-path
// setting: "\\?\C:\..." or "\\?\UNC\server\share\...". Other paths come back unchanged.
std::wstring ExtendedLengthPath(std::wstring_view path);
// The ordinary form of a path that may be in the extended-length form, for people and the shell.
// Volume and device paths ("\\?\Volume{...}\") have none and come back unchanged.
std::wstring OrdinaryPath(std::wstring_view path);
// A UNC path, "\\server\share\..." in either form: a file on another machine.
bool IsNetworkPath(std::wstring_view path);

// Decimal digits, a minus sign for negatives, no leading zeros.
AnsiString IntToStr(long long value);

// True only when a file (not a directory) of that name exists. False also when the system cannot
// tell (access denied, a network error).
bool FileExists(const std::wstring& fileName);
// True only when a directory of that name is known to exist.
bool DirectoryExists(const std::wstring& name);

// True when the two names are one to the file system: equal but for case, as Windows compares.
bool SameFileName(std::wstring_view a, std::wstring_view b);

// Calls `found` with each name in the folder (ending with "\") that matches the pattern
// ("temp*.csv", which the system may also match by a short name), in one listing. False when the
// folder could not be listed whole; `found` may then have seen part of it.
bool FindFiles(const std::wstring& directory, const wchar_t* pattern,
               const std::function<void(const std::wstring& name, bool isDirectory)>& found);

// The system's own text for an error code, in the user's language, on one line; without its final
// full stop ("." or "。") when asked, for a report that adds one. "error N" where the system has
// no text.
std::wstring SysErrorMessage(std::uint32_t error, bool withFinalStop = true);

// Code-page text as UTF-16, for showing it or naming a font: in the system's ANSI code page (0),
// or in the one given (932 for Shift-JIS).
std::wstring AnsiToWide(std::string_view text, unsigned codePage = 0);
