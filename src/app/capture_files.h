#pragma once
// Naming and creating capture files: tempN.csv beside the executable, N the lowest free from 1.

#include <string>

#include "platform/classes.h"
#include "platform/sysutils.h"

// Puts the clipboard's text into `lines` with no character lost: as ANSI bytes, or as Unicode
// text where the code page cannot hold what the copying program put there.
void ReadClipboardText(TStringList& lines);

// The folder captures go to: the executable's, in its ordinary form, ending with "\".
std::wstring CaptureDirectory();

std::wstring CaptureFileName(const std::wstring& directory, long long number);

// The lowest number from `first` on whose name no file has.
long long FirstFreeCaptureNumber(const std::wstring& directory, long long first = 1);

// Saves the lines under the capture name for `number`, which the caller found free. Should another
// program have made a file of that name since, moves on to the next free number rather than
// touching that file. Returns the name written.
std::wstring SaveAsNewCaptureFile(const TStringList& lines, const std::wstring& directory,
                                  long long number);
