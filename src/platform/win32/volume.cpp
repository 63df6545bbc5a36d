/*
 * Finds a folder's drive type, counting network paths as remote both before and after finding
 * their volume. From that type it decides whether writes there can fail only at close.
 */
#include "platform/win32/volume.h"

#include <algorithm>
#include <cwchar>

#include "platform/sysutils.h"

UINT DriveTypeOf(const std::wstring& folder) {
  if (IsNetworkPath(folder)) return DRIVE_REMOTE;
  const std::wstring path = ExtendedLengthPath(folder);
  // The volume's path is never longer than the path it holds, with a "\" added.
  std::wstring volume(std::max<std::size_t>(path.size() + 2, MAX_PATH + 1), L'\0');
  if (!::GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
    return DRIVE_UNKNOWN;
  // The call writes a NUL-terminated path into the larger buffer, which is cut back to it.
  volume.resize(std::wcslen(volume.c_str()));
  if (IsNetworkPath(volume)) return DRIVE_REMOTE;
  return ::GetDriveTypeW(OrdinaryPath(volume).c_str());
}

DriveTypeFunction DriveTypeCall = &DriveTypeOf;

bool WritesMayFailAfterClose(const std::wstring& folder) {
  const UINT type = DriveTypeCall(folder);
  return type != DRIVE_FIXED && type != DRIVE_RAMDISK;
}
