#pragma once
// Naming and creating capture files: tempN.csv beside the executable, N the lowest free from 1.

#include <optional>
#include <string>

#include "platform/classes.h"
#include "platform/sysutils.h"

// Puts the clipboard's text into `lines` with no character lost: as ANSI bytes, or as Unicode
// text where the code page cannot hold what the copying program put there.
void ReadClipboardText(TStringList& lines);

// The folder captures go to: the executable's, in its ordinary form, ending with "\".
std::wstring CaptureDirectory();

std::wstring CaptureFileName(const std::wstring& directory, long long number);

// N when the name (without a folder) is a capture's, "temp" N ".csv" in any case, N in decimal
// without leading zeros; nothing otherwise.
std::optional<long long> CaptureNumberOf(const std::wstring& fileName);

// The lowest number from `first` on whose name no file has, from one listing of the folder, or
// by testing the names one by one where the folder cannot be listed.
long long FirstFreeCaptureNumber(const std::wstring& directory, long long first = 1);
// The two ways, each alone, which give the same number: one listing (nothing when the folder
// cannot be listed), and one request per name.
std::optional<long long> FirstFreeCaptureNumberByListing(const std::wstring& directory,
                                                         long long first);
long long FirstFreeCaptureNumberByTesting(const std::wstring& directory, long long first);

// Saves the lines under the capture name for `number`, which the caller found free. Should the name
// turn out taken (a file made since, or one whose existence could not be told), moves on to the
// next free number rather than touching it; a directory at the name fails, naming it. Returns the
// name written.
std::wstring SaveAsNewCaptureFile(const TStringList& lines, const std::wstring& directory,
                                  long long number);
