// Files as the layer makes them, against the real file system under Wine: only new files, a failed
// close, the system's messages, folder names of any kind and length.
#include "platform/win32/file_stream.h"

#include <gtest/gtest.h>

#include <new>

#include "capture_files.h"
#include "platform/exceptions.h"
#include "platform/win32/volume.h"
#include "support.h"

using namespace test_support;

namespace {

// The name is written in upper case but asked for in lower case. A directory at the asked name
// must not count, and neither must a name that nothing holds.
TEST(FileExists, CountsFilesOnly) {
  ScratchDir dir;
  WriteBytes(dir / "TEMP1.CSV", "x");
  ::CreateDirectoryA((dir / "temp2.csv").c_str(), nullptr);
  EXPECT_TRUE(FileExists(dir / L"temp1.csv")) << "names are case-insensitive";
  EXPECT_FALSE(FileExists(dir / L"temp2.csv")) << "a directory is no file";
  EXPECT_FALSE(FileExists(dir / L"temp3.csv"));
}

// With fmCreate, any name already in use must be refused: a file, a directory, or a name whose
// parent folder is missing. Each refusal is an EFCreateError that names the whole path,
// CreateFileW and the system's error. A directory at the name gives ERROR_FILE_EXISTS just as a
// file does.
TEST(FileStream, CreatesOnlyNewFiles) {
  ScratchDir dir;
  WriteBytes(dir / "taken.csv", "someone else's");
  ::CreateDirectoryA((dir / "folder.csv").c_str(), nullptr);
  const struct {
    std::wstring name;
    DWORD error;
  } cases[] = {
      {dir / L"taken.csv", ERROR_FILE_EXISTS},
      {dir / L"folder.csv", ERROR_FILE_EXISTS},
      {dir / L"missing\\new.csv", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    try {
      TFileStream stream(c.name, fmCreate);
      ADD_FAILURE() << "created " << Utf8(c.name);
    } catch (const EFCreateError& error) {
      EXPECT_EQ(error.Message(), CannotCreateMessage(c.name));
      EXPECT_EQ(error.FailedCall(), "CreateFileW");
      EXPECT_EQ(error.LastError(), c.error) << Utf8(c.name);
    }
  }
  // The refused create must leave the existing file's bytes as they were, so it was neither
  // truncated nor rewritten.
  EXPECT_EQ(ReadBytes(dir / "taken.csv"), "someone else's");

  {
    // The block ends the stream's life, so its destructor closes the file before the bytes are
    // read back.
    TFileStream stream(dir / L"new.csv", fmCreate);
    stream.WriteBuffer("abc", 3);
  }
  EXPECT_EQ(ReadBytes(dir / "new.csv"), "abc");
}

// Shared with VolumeThatCannotBeAsked, which records whether this file was on disk at the moment
// the drive type was asked.
std::wstring fileBeingMade;
bool fileExistedWhenTheVolumeWasAsked = false;
UINT VolumeThatCannotBeAsked(const std::wstring&) {
  fileExistedWhenTheVolumeWasAsked = FileExists(fileBeingMade);
  throw std::bad_alloc();
}

// The volume is asked before the file is made: a failure there leaves no empty capture behind.
TEST(FileStream, AsksTheVolumeBeforeMakingTheFile) {
  ScratchDir dir;
  fileBeingMade = dir / L"temp1.csv";
  // Starts as true so that the check below fails if the seam is never reached.
  fileExistedWhenTheVolumeWasAsked = true;
  ScopedSeam driveType(DriveTypeCall, &VolumeThatCannotBeAsked);
  // The bad_alloc must come out of the constructor as it is, not turned into a create error.
  EXPECT_THROW(TFileStream(fileBeingMade, fmCreate), std::bad_alloc);
  EXPECT_FALSE(fileExistedWhenTheVolumeWasAsked);
  // The pattern "*" finds nothing, so no file of any name was left in the folder.
  EXPECT_EQ(ListFiles(dir.Path(), "*"), std::vector<std::string>{}) << "no file is left";
}

// A network file may report a lost write only when it is closed.
DWORD closedHandles = 0;
// The real handle is closed and each success is counted, yet the call reports failure with
// ERROR_NETNAME_DELETED.
BOOL WINAPI CloseHandleReportingLostWrite(HANDLE file) {
  closedHandles += ::CloseHandle(file);
  ::SetLastError(ERROR_NETNAME_DELETED);
  return FALSE;
}

TEST(FileStream, AFailedCloseIsAWriteErrorAndTheFileStays) {
  // The seam is set by hand and put back below. No check in between leaves the test early, because
  // ADD_FAILURE and EXPECT only record, so the real CloseHandle is always restored.
  CloseFileCall = &CloseHandleReportingLostWrite;
  ScratchDir dir;
  TStringList lines;
  lines.SetText("a,b");
  try {
    lines.SaveToFile(dir / L"temp1.csv");
    ADD_FAILURE() << "saved";
  } catch (const EWriteError& error) {
    EXPECT_EQ(error.Message(), kWriteErrorMessage);
    EXPECT_EQ(error.FailedCall(), "CloseHandle");
    EXPECT_EQ(error.LastError(), static_cast<std::uint32_t>(ERROR_NETNAME_DELETED));
  }
  CloseFileCall = &::CloseHandle;
  // A count of one means the stream did not try to close the same handle again after the reported
  // failure.
  EXPECT_EQ(closedHandles, 1u) << "closed once";
  // Saving ends the last line with CRLF, so "a,b" is stored as "a,b\r\n". The file is not deleted
  // on the error.
  EXPECT_EQ(ReadBytes(dir / "temp1.csv"), "a,b\r\n") << "the file stays";
}

// The expected bytes belong to code page 932, so any other ANSI code page skips the test.
TEST(FileStream, MessagesReadAsJapaneseUnderCodePage932) {
  if (::GetACP() != 932) GTEST_SKIP() << "code page " << ::GetACP();
  const EFCreateError create(L"C:\\d\\temp1.csv", ERROR_ACCESS_DENIED);
  const EWriteError write(ERROR_DISK_FULL);
  const auto ansi = [](const std::wstring& text) {
    char bytes[256] = {};
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return std::string(bytes);
  };
  EXPECT_EQ(ansi(create.Message()),
            "\xcc\xa7\xb2\xd9 C:\\d\\temp1.csv "
            "\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1");
  EXPECT_EQ(ansi(write.Message()),
            "\xbd\xc4\xd8\xb0\xd1\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\xb4\xd7\xb0");
}

// Run under code page 932 and under 1252. Folder names the code page cannot hold (under 932, ¥
// would even become the separator 0x5C), in a path longer than MAX_PATH.
TEST(FileNames, AnyFolderNameAtAnyLengthWorks) {
  ScratchDir dir;
  std::wstring folder = dir / L"\u30C7\u30FC\u30BF\u00A5\uD55C\u00E9";
  while (folder.size() < 300) folder += L"\\" + std::wstring(60, L'x');
  folder += L"\\";
  // Each level is created in turn, starting from the first separator after the scratch folder,
  // because CreateDirectoryW makes one level per call. The extended-length form is needed because
  // the plain form cannot reach past MAX_PATH.
  for (std::size_t end = folder.find(L'\\', dir.Path().size()); end != std::wstring::npos;
       end = folder.find(L'\\', end + 1)) {
    ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(folder.substr(0, end)).c_str(), nullptr))
        << ::GetLastError();
  }
  // The capture name is built in plain form, without the prefix, and the layer must still reach
  // the file.
  const std::wstring name = CaptureFileName(folder, 1);
  EXPECT_FALSE(FileExists(name));
  TStringList lines;
  lines.SetText("x");
  lines.SaveToFile(name);
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(ReadBytes(ExtendedLengthPath(name)), "x\r\n");
  // Exactly one entry, temp1.csv, shows that the name was not altered on the way through the code
  // page.
  EXPECT_EQ(ListFiles(ExtendedLengthPath(folder), L"*"), std::vector<std::wstring>{L"temp1.csv"});
  try {
    lines.SaveToFile(name);
    ADD_FAILURE() << "replaced";
  } catch (const EFCreateError& error) {
    // The message names the path in its plain form and whole, without the extended-length prefix.
    EXPECT_EQ(error.Message(), CannotCreateMessage(name)) << "the ordinary form, named whole";
    EXPECT_EQ(error.LastError(), static_cast<std::uint32_t>(ERROR_FILE_EXISTS));
  }
}

}  // namespace
