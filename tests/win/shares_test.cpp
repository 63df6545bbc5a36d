// Network shares and removable drives: which volumes get a flush before the close, through seams
// since Wine calls every drive fixed, and captures on a share reached by UNC path.
#include <gtest/gtest.h>

#include "capture_files.h"
#include "platform/exceptions.h"
#include "platform/win32/file_stream.h"
#include "platform/win32/volume.h"
#include "support.h"

using namespace test_support;

namespace {

// Wine reports every drive as fixed: the volume kind and the flush come through their seams.
UINT driveTypeSeen = DRIVE_FIXED;
UINT DriveTypeForTest(const std::wstring&) {
  return driveTypeSeen;
}
int flushes = 0;
DWORD flushError = 0;
BOOL WINAPI FlushForTest(HANDLE file) {
  ++flushes;
  if (flushError == 0) return ::FlushFileBuffers(file);
  ::SetLastError(flushError);
  return FALSE;
}

// A share or removable drive may lose a write after the close has succeeded: such a file is
// flushed first, and a failed flush is the write error, with the file kept.
TEST(FileStream, FlushesBeforeClosingWhereAWriteMayBeLostLater) {
  const struct {
    UINT driveType;
    DWORD flushError;
    int flushes;
  } cases[] = {
      {DRIVE_FIXED, 0, 0},
      {DRIVE_RAMDISK, 0, 0},
      {DRIVE_REMOTE, 0, 1},
      {DRIVE_REMOVABLE, 0, 1},
      {DRIVE_UNKNOWN, 0, 1},
      {DRIVE_REMOTE, ERROR_UNEXP_NET_ERR, 1},
      {DRIVE_REMOVABLE, ERROR_DEVICE_REMOVED, 1},
  };
  ScopedSeam driveType(DriveTypeCall, &DriveTypeForTest);
  ScopedSeam flush(FlushFileCall, &FlushForTest);
  ScratchDir dir;
  TStringList lines;
  lines.SetText("a,b");
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "drive type " << c.driveType << ", flush error " << c.flushError);
    driveTypeSeen = c.driveType;
    flushError = c.flushError;
    flushes = 0;
    const std::wstring name = CaptureFileName(dir / L"", ++number);
    try {
      lines.SaveToFile(name);
      EXPECT_EQ(c.flushError, 0u) << "saved";
    } catch (const EWriteError& error) {
      EXPECT_EQ(error.Message(), kWriteErrorMessage);
      EXPECT_EQ(error.FailedCall(), "FlushFileBuffers");
      EXPECT_EQ(error.LastError(), c.flushError);
    }
    EXPECT_EQ(flushes, c.flushes);
    EXPECT_EQ(ReadBytes(name), "a,b\r\n") << "the file stays";
    EXPECT_TRUE(::DeleteFileW(name.c_str())) << "the file was closed";
  }
}

TEST(Volume, NetworkPathsAreRemoteAndLocalFoldersFixed) {
  ScratchDir dir;
  const struct {
    std::wstring folder;
    UINT driveType;
  } cases[] = {
      {dir / L"", DRIVE_FIXED},
      {ExtendedLengthPath(dir / L""), DRIVE_FIXED},
      {L"\\\\server\\share\\d\\", DRIVE_REMOTE},
      {L"\\\\?\\UNC\\server\\share\\d\\", DRIVE_REMOTE},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveTypeOf(c.folder), c.driveType) << Utf8(c.folder);
}

// The test session makes \\morvelhost\share a folder of the host, as a network share would be.
TEST(FileNames, CapturesOnAShareByUncPath) {
  const std::wstring share = L"\\\\morvelhost\\share\\";
  ASSERT_NE(::GetFileAttributesW(share.c_str()), INVALID_FILE_ATTRIBUTES)
      << "no share: the test session links it under the prefix's dosdevices\\unc";
  const std::wstring folder =
      share + L"captures-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(folder).c_str(), nullptr)) << ::GetLastError();
  EXPECT_EQ(DriveTypeOf(folder), static_cast<UINT>(DRIVE_REMOTE));
  ScopedSeam flush(FlushFileCall, &FlushForTest);
  flushes = 0;
  flushError = 0;
  TStringList lines;
  lines.SetText("share,x");
  for (const long long number : {1, 2}) {
    const std::wstring name = CaptureFileName(folder, FirstFreeCaptureNumber(folder));
    EXPECT_EQ(name, CaptureFileName(folder, number)) << "listed through the share";
    lines.SaveToFile(name);
    EXPECT_EQ(ReadBytes(ExtendedLengthPath(name)), "share,x\r\n");
  }
  EXPECT_EQ(flushes, 2) << "each file flushed before it is closed";
  EXPECT_EQ(ListFiles(ExtendedLengthPath(folder), L"*"),
            (std::vector<std::wstring>{L"temp1.csv", L"temp2.csv"}));
  try {
    lines.SaveToFile(CaptureFileName(folder, 1));
    ADD_FAILURE() << "replaced";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), CannotCreateMessage(folder + L"temp1.csv")) << "the ordinary form";
  }
  for (const wchar_t* name : {L"temp1.csv", L"temp2.csv"})
    ::DeleteFileW(ExtendedLengthPath(folder + name).c_str());
  EXPECT_TRUE(::RemoveDirectoryW(ExtendedLengthPath(folder).c_str()));
}

}  // namespace
