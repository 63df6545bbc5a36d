#pragma once
// What kind of volume a folder lies on, for how carefully a file there must be finished.

#include <windows.h>

#include <string>

// The drive type (DRIVE_FIXED, DRIVE_REMOTE, DRIVE_REMOVABLE, ...) of the volume holding the
// folder: a UNC path is remote, anything else as the system reports its volume.
UINT DriveTypeOf(const std::wstring& folder);

// DriveTypeOf, unless a test has put its own here: Wine reports every drive as fixed.
using DriveTypeFunction = UINT (*)(const std::wstring& folder);
extern DriveTypeFunction DriveTypeCall;

// True where the system may cache writes so that a failure shows only after the file is closed
// (network shares, removable drives, and any volume whose kind cannot be told): a file there must
// be flushed before it counts as written. Not on local fixed disks, where a flush would only wait
// for the disk.
bool WritesMayFailAfterClose(const std::wstring& folder);
