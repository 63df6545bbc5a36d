#pragma once
// Strings, file names and numbers. Text is 8-bit, in the system's ANSI code page, and is never
// converted on its way from the clipboard into a file. File names are UTF-16: a folder's name may
// hold characters that no ANSI code page has.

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
std::wstring OrdinaryPath(std::wstring_view path);

// Decimal digits, a minus sign for negatives, no leading zeros.
AnsiString IntToStr(long long value);

// True only when a file (not a directory) of that name exists.
bool FileExists(const std::wstring& fileName);

// ANSI code page text as UTF-16, for showing it.
std::wstring AnsiToWide(std::string_view text);
