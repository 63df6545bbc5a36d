// The Win32 side of the platform layer and the capture files, against the real API under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "capture_files.h"
#include "file_request_counter.h"
#include "platform/clipbrd.h"
#include "platform/exceptions.h"
#include "platform/line_breaks.h"
#include "platform/win32/application.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/file_stream.h"
#include "platform/win32/system_function.h"
#include "platform/win32/volume.h"
#include "support.h"

using namespace test_support;

namespace {

// A name that differs only in case counts as the file. A directory at the asked name does not
// count, and neither does an absent name.
TEST(FileExists, CountsFilesOnly) {
  ScratchDir dir;
  WriteBytes(dir / "TEMP1.CSV", "x");
  ::CreateDirectoryA((dir / "temp2.csv").c_str(), nullptr);
  EXPECT_TRUE(FileExists(dir / L"temp1.csv")) << "names are case-insensitive";
  EXPECT_FALSE(FileExists(dir / L"temp2.csv")) << "a directory is no file";
  EXPECT_FALSE(FileExists(dir / L"temp3.csv"));
}

// Creating with fmCreate must refuse an existing file, a directory of that name, and a path whose
// folder is missing. Each refusal carries the whole path, CreateFileW as the failed call, and the
// system's error.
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
  // The refused create must not have rewritten or truncated the file that was already there.
  EXPECT_EQ(ReadBytes(dir / "taken.csv"), "someone else's");

  {
    // The scope destroys the stream, which closes the file, before its bytes are read back.
    TFileStream stream(dir / L"new.csv", fmCreate);
    stream.WriteBuffer("abc", 3);
  }
  EXPECT_EQ(ReadBytes(dir / "new.csv"), "abc");
}

// A network file may report a lost write only when it is closed.
DWORD closedHandles = 0;
// The real handle is closed and counted, but the call reports failure with ERROR_NETNAME_DELETED,
// as a write lost on a network would show at close.
BOOL WINAPI CloseHandleReportingLostWrite(HANDLE file) {
  closedHandles += ::CloseHandle(file);
  ::SetLastError(ERROR_NETNAME_DELETED);
  return FALSE;
}

TEST(FileStream, AFailedCloseIsAWriteErrorAndTheFileStays) {
  // The seam is swapped by hand and restored below. Nothing between the two leaves the test, so
  // the real CloseHandle is always put back.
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
  // One success of the real close means the stream did not close the handle a second time after
  // the reported failure.
  EXPECT_EQ(closedHandles, 1u) << "closed once";
  // "a,b" is saved with a CRLF, as "a,b\r\n". The error does not delete the file.
  EXPECT_EQ(ReadBytes(dir / "temp1.csv"), "a,b\r\n") << "the file stays";
}

// Wine reports every drive as fixed: the volume kind and the flush come through their seams.
UINT driveTypeSeen = DRIVE_FIXED;
// Returns whatever the current case set in driveTypeSeen, so each case chooses the volume kind the
// stream sees.
UINT DriveTypeForTest(const std::wstring&) {
  return driveTypeSeen;
}
int flushes = 0;
DWORD flushError = 0;
// Counts every flush. With flushError at zero the file is really flushed; otherwise the call fails
// with that error without flushing.
BOOL WINAPI FlushForTest(HANDLE file) {
  ++flushes;
  if (flushError == 0) return ::FlushFileBuffers(file);
  ::SetLastError(flushError);
  return FALSE;
}

// A share or removable drive may lose a write after the close has succeeded: such a file is
// flushed first, and a failed flush is the write error, with the file kept.
TEST(FileStream, FlushesBeforeClosingWhereAWriteMayBeLostLater) {
  // Fixed and RAM-disk volumes get no flush. Remote, removable and unknown volumes get exactly
  // one. A failed flush must come out as an EWriteError naming FlushFileBuffers, with the flush's
  // own error.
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
    // Each case needs a fresh name (temp1.csv, temp2.csv and so on), since the stream creates only
    // new files.
    const std::wstring name = CaptureFileName(dir / L"", ++number);
    try {
      lines.SaveToFile(name);
      // Reaching this line means the save succeeded, which only the cases with no flush error may
      // do.
      EXPECT_EQ(c.flushError, 0u) << "saved";
    } catch (const EWriteError& error) {
      EXPECT_EQ(error.Message(), kWriteErrorMessage);
      EXPECT_EQ(error.FailedCall(), "FlushFileBuffers");
      EXPECT_EQ(error.LastError(), c.flushError);
    }
    EXPECT_EQ(flushes, c.flushes);
    // The written bytes stay in the file even after a failed flush.
    EXPECT_EQ(ReadBytes(name), "a,b\r\n") << "the file stays";
    // DeleteFileW can succeed only if the stream closed its handle, and this is checked on the
    // success path and on the failure path alike.
    EXPECT_TRUE(::DeleteFileW(name.c_str())) << "the file was closed";
  }
}

// The drive type comes from the folder's path. A local folder is fixed in plain form and in
// extended-length form, and a UNC path is remote in both forms.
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

// The expected bytes are those of code page 932, so any other ANSI code page skips the test.
TEST(FileStream, MessagesReadAsJapaneseUnderCodePage932) {
  if (::GetACP() != 932) GTEST_SKIP() << "code page " << ::GetACP();
  const EFCreateError create(L"C:\\d\\temp1.csv", ERROR_ACCESS_DENIED);
  const EWriteError write(ERROR_DISK_FULL);
  // A length of -1 converts the terminating NUL as well. It lands in a zero-filled 256-byte
  // buffer, and the string stops at that NUL.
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

TEST(LineList, SavesLargeTextExactlyToARealFile) {
  ScratchDir dir;
  std::string text;
  // Rows are added until the text reaches 3 MiB (3u << 20 = 3145728 bytes). Each row holds the
  // bytes 0x95 0x5C, a tab and 0 to 96 x's, and the rows end in turn with LF, CRLF, CR and LF CR.
  for (int row = 0; text.size() < (3u << 20); ++row) {
    text += "row" + std::to_string(row) + ",\x95\x5c,\t" + std::string(row % 97, 'x');
    static const char* const kBreaks[] = {"\n", "\r\n", "\r", "\n\r"};
    text += kBreaks[row % 4];
  }
  // A last line with no break checks how the save ends a text that does not end in a break.
  text += "last line without a break";
  TStringList lines;
  lines.SetText(text);
  lines.SaveToFile(dir / L"big.csv");
  // The whole file is compared with the bytes that ExpectedFileBytes derives from the text.
  EXPECT_TRUE(SameBytes(ReadBytes(dir / "big.csv"), ExpectedFileBytes(text)));
}

// A block of SIZE_MAX bytes cannot be allocated, so SaveToFile must throw EOutOfMemory. The check
// below requires the throw to come before any file is created.
TEST(LineList, NoWriteBlockMeansNoFile) {
  ScratchDir dir;
  TStringList lines;
  lines.SetText("text");
  lines.SetWriteBlockSize(std::numeric_limits<std::size_t>::max());
  EXPECT_THROW(lines.SaveToFile(dir / L"temp1.csv"), EOutOfMemory);
  EXPECT_EQ(ListFiles(dir.Path(), "*"), std::vector<std::string>{}) << "no empty file left behind";
}

TEST(LineBreaks, TheScanFollowsTheProcessor) {
  // PF_XMMI64_INSTRUCTIONS_AVAILABLE reports SSE2. The scan must be kSse2 exactly when SSE2 is
  // present, and kScalar otherwise.
  const bool sse2 = ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
  EXPECT_EQ(ActiveByteScan(), sse2 ? ByteScan::kSse2 : ByteScan::kScalar);
}

// Run under code page 932 and under 1252. Folder names the code page cannot hold (under 932, ¥
// would even become the separator 0x5C), in a path longer than MAX_PATH.
TEST(FileNames, AnyFolderNameAtAnyLengthWorks) {
  // Each level is created in turn, starting after the scratch folder, through the extended-length
  // form, because the path grows past MAX_PATH (260): segments of 60 are added until it is at
  // least 300 long.
  ScratchDir dir;
  std::wstring folder = dir / L"\u30C7\u30FC\u30BF\u00A5\uD55C\u00E9";
  while (folder.size() < 300) folder += L"\\" + std::wstring(60, L'x');
  folder += L"\\";
  for (std::size_t end = folder.find(L'\\', dir.Path().size()); end != std::wstring::npos;
       end = folder.find(L'\\', end + 1)) {
    ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(folder.substr(0, end)).c_str(), nullptr))
        << ::GetLastError();
  }
  // The capture name is in plain form, and the layer must still reach the file despite the length
  // and the characters the code page lacks.
  const std::wstring name = CaptureFileName(folder, 1);
  EXPECT_FALSE(FileExists(name));
  TStringList lines;
  lines.SetText("x");
  lines.SaveToFile(name);
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(ReadBytes(ExtendedLengthPath(name)), "x\r\n");
  // A single entry, temp1.csv, shows that the folder name was not altered through the code page.
  EXPECT_EQ(ListFiles(ExtendedLengthPath(folder), L"*"), std::vector<std::wstring>{L"temp1.csv"});
  try {
    lines.SaveToFile(name);
    ADD_FAILURE() << "replaced";
  } catch (const EFCreateError& error) {
    // The message shows the path in plain form, whole, without the extended-length prefix.
    EXPECT_EQ(error.Message(), CannotCreateMessage(name)) << "the ordinary form, named whole";
    EXPECT_EQ(error.LastError(), static_cast<std::uint32_t>(ERROR_FILE_EXISTS));
  }
}

// The test session makes \\morvelhost\share a folder of the host, as a network share would be.
TEST(FileNames, CapturesOnAShareByUncPath) {
  // The share must already be reachable. Otherwise the test stops here before it makes any folder.
  const std::wstring share = L"\\\\morvelhost\\share\\";
  ASSERT_NE(::GetFileAttributesW(share.c_str()), INVALID_FILE_ATTRIBUTES)
      << "no share: the test session links it under the prefix's dosdevices\\unc";
  // The process id in the folder name keeps runs that share the same share apart.
  const std::wstring folder =
      share + L"captures-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(folder).c_str(), nullptr)) << ::GetLastError();
  // Being seen as remote is what makes the stream flush each file before it closes it.
  EXPECT_EQ(DriveTypeOf(folder), static_cast<UINT>(DRIVE_REMOTE));
  ScopedSeam flush(FlushFileCall, &FlushForTest);
  flushes = 0;
  flushError = 0;
  TStringList lines;
  lines.SetText("share,x");
  // Each round searches the share folder for the first free number: the first round finds 1, and
  // after temp1.csv is saved the second round finds 2.
  for (const long long number : {1, 2}) {
    const std::wstring name = CaptureFileName(folder, FirstFreeCaptureNumber(folder));
    EXPECT_EQ(name, CaptureFileName(folder, number)) << "listed through the share";
    lines.SaveToFile(name);
    EXPECT_EQ(ReadBytes(ExtendedLengthPath(name)), "share,x\r\n");
  }
  // Two saves on a remote volume give two flushes, one per file.
  EXPECT_EQ(flushes, 2) << "each file flushed before it is closed";
  EXPECT_EQ(ListFiles(ExtendedLengthPath(folder), L"*"),
            (std::vector<std::wstring>{L"temp1.csv", L"temp2.csv"}));
  // Saving to temp1.csv again must be refused. The message names the folder in its UNC form, not
  // the extended-length form.
  try {
    lines.SaveToFile(CaptureFileName(folder, 1));
    ADD_FAILURE() << "replaced";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), CannotCreateMessage(folder + L"temp1.csv")) << "the ordinary form";
  }
  // The files are deleted first. RemoveDirectoryW succeeds only on an empty folder, so it also
  // shows that no other file was left behind.
  for (const wchar_t* name : {L"temp1.csv", L"temp2.csv"})
    ::DeleteFileW(ExtendedLengthPath(folder + name).c_str());
  EXPECT_TRUE(::RemoveDirectoryW(ExtendedLengthPath(folder).c_str()));
}

// The lowest number whose temp<n>.csv is absent is chosen. An empty folder gives 1; temp1 and
// temp3 give 2; adding temp2 gives 4; deleting temp2 gives 2 again.
TEST(CaptureFiles, TheLowestFreeNumberIsChosen) {
  ScratchDir dir;
  const std::wstring path = dir / L"";
  EXPECT_EQ(FirstFreeCaptureNumber(path), 1);
  WriteBytes(dir / "temp1.csv", "");
  WriteBytes(dir / "temp3.csv", "");
  EXPECT_EQ(FirstFreeCaptureNumber(path), 2);
  WriteBytes(dir / "temp2.csv", "");
  EXPECT_EQ(FirstFreeCaptureNumber(path), 4);
  ::DeleteFileA((dir / "temp2.csv").c_str());
  EXPECT_EQ(FirstFreeCaptureNumber(path), 2);
  // The folder is used as given, with no separator added, so it must end in one.
  EXPECT_EQ(CaptureFileName(L"C:\\x\\", 10), L"C:\\x\\temp10.csv");
}

// The listing must find what asking for each name finds, as Windows compares names.
TEST(CaptureFiles, OneListingFindsWhatTestingEachNameFinds) {
  // The names temp1.csv to temp40.csv in a row, so the first free number is 41.
  std::vector<std::string> run;
  for (int n = 1; n <= 40; ++n) run.push_back("temp" + std::to_string(n) + ".csv");
  // The leading-zero names do not take 1, directories take no number, any letter case takes a
  // number, and look-alikes take none. In the last case, 9223372036854775808 is one past the
  // largest long long, and such names are ignored rather than overflowing.
  const struct {
    const char* what;
    std::vector<std::string> files, directories;
    long long first;
  } cases[] = {
      {"nothing there", {}, {}, 1},
      {"a gap", {"temp1.csv", "temp3.csv"}, {}, 2},
      {"a run", run, {}, 41},
      {"a directory takes no number", {"temp2.csv"}, {"temp1.csv"}, 1},
      {"leading zeros take none", {"temp01.csv", "temp001.csv"}, {}, 1},
      {"names in any case", {"TEMP1.CSV", "Temp2.Csv", "tEMP3.cSV"}, {}, 4},
      {"look-alikes",
       {"temp1.csv", "temp2.csv.bak", "temp2.csvx", "temp2csv", "xtemp2.csv", "temp.csv",
        "temp-2.csv", "temp+2.csv", "temp 2.csv", "temp2 .csv", "temp2.txt"},
       {},
       2},
      {"numbers beyond reach",
       {"temp1.csv", "temp99999999999999999999999.csv", "temp9223372036854775808.csv"},
       {},
       2},
  };
  // Each case gets a fresh folder. Listing once, testing each name in turn, and the public
  // FirstFreeCaptureNumber must all give the same number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const std::string& name : c.files) WriteBytes(dir / name, "");
    for (const std::string& name : c.directories)
      ASSERT_TRUE(::CreateDirectoryA((dir / name).c_str(), nullptr));
    // The listing must produce a value here, since a scratch folder can always be listed.
    const std::optional<long long> listed = FirstFreeCaptureNumberByListing(dir / L"", 1);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, c.first);
    EXPECT_EQ(FirstFreeCaptureNumberByTesting(dir / L"", 1), c.first);
    EXPECT_EQ(FirstFreeCaptureNumber(dir / L""), c.first);
  }
}

// A number is read only from temp, then a positive ASCII decimal with no leading zero, then .csv,
// in any case. An 18-digit number is read, but the 19-digit one gives none even though it fits in
// a long long.
TEST(CaptureFiles, NumbersOfNames) {
  const std::pair<const wchar_t*, std::optional<long long>> cases[] = {
      {L"temp1.csv", 1},
      {L"TEMP10.CSV", 10},
      {L"temp123456789012345678.csv", 123456789012345678LL},
      {L"temp0.csv", std::nullopt},
      {L"temp01.csv", std::nullopt},
      {L"temp.csv", std::nullopt},
      {L"temp\uFF11.csv", std::nullopt},  // a full-width digit
      {L"temp1.csv.bak", std::nullopt},
      {L"temp1234567890123456789.csv", std::nullopt},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(CaptureNumberOf(name), number) << Utf8(name);
}

// A folder that may be written but not listed is searched name by name.
TEST(CaptureFiles, OneListingPerSearchAndNameByNameWhereListingIsDenied) {
  // The counter records listings and attribute queries, and refuseListing makes each listing fail.
  FileRequestCounter requests;
  ScratchDir dir;
  for (int n = 1; n <= 5; ++n) WriteBytes(dir / ("temp" + std::to_string(n) + ".csv"), "");
  for (const bool denied : {false, true}) {
    SCOPED_TRACE(denied ? "denied" : "listed");
    requests.refuseListing = denied;
    requests.Reset();
    // With temp1 to temp5 present the answer is 6 either way. When listed, one listing and no
    // per-name queries are made. When denied, the one failed listing is followed by queries for
    // temp1 to temp6, which is six, stopping at the first free name.
    EXPECT_EQ(FirstFreeCaptureNumber(dir / L""), 6);
    EXPECT_EQ(requests.listings, 1);
    EXPECT_EQ(requests.attributes, denied ? 6 : 0);
  }
}

// Another program took the chosen names between the search and the creation.
TEST(CaptureFiles, ANameTakenSinceTheSearchIsSkippedNotReplaced) {
  // The save starts at number 1 although temp1 and temp2 exist, as if they were made after the
  // search. It must go on to temp3.csv, return that name, and leave the other two files' bytes
  // unchanged.
  ScratchDir dir;
  WriteBytes(dir / "temp1.csv", "first");
  WriteBytes(dir / "temp2.csv", "second");
  TStringList lines;
  lines.SetText("mine");
  EXPECT_EQ(SaveAsNewCaptureFile(lines, dir / L"", 1), dir / L"temp3.csv");
  EXPECT_EQ(ReadBytes(dir / "temp1.csv"), "first");
  EXPECT_EQ(ReadBytes(dir / "temp2.csv"), "second");
  EXPECT_EQ(ReadBytes(dir / "temp3.csv"), "mine\r\n");
}

// A directory named temp1.csv takes no number, so the search still returns 1, yet creating that
// file fails. The save must then throw naming temp1.csv rather than move on to 2. Both attempts
// behave alike because nothing is created.
TEST(CaptureFiles, ADirectoryAtTheNameFailsNamingIt) {
  ScratchDir dir;
  ::CreateDirectoryA((dir / "temp1.csv").c_str(), nullptr);
  TStringList lines;
  lines.SetText("text");
  for (int attempt = 0; attempt < 2; ++attempt) {
    const long long number = FirstFreeCaptureNumber(dir / L"");
    EXPECT_EQ(number, 1);
    try {
      SaveAsNewCaptureFile(lines, dir / L"", number);
      FAIL() << "saved";
    } catch (const EFCreateError& error) {
      EXPECT_EQ(error.Message(), CannotCreateMessage(dir / L"temp1.csv"));
    }
  }
  // An empty list means neither attempt created a file.
  EXPECT_EQ(ListFiles(dir.Path(), "*"), std::vector<std::string>{});
}

// Changes how this whole process finds DLLs, and puts the usual order back after.
TEST(DllSearch, ADllPlantedBesideTheExeIsNotLoaded) {
  // The test DLL is copied into the exe's own folder. FALSE lets the copy replace a copy left by
  // an earlier run.
  const std::wstring planted = ExtractFilePath(Application->ExeName()) + L"morvel_planted.dll";
  ASSERT_TRUE(::CopyFileW(Wide(WindowsPath(PLANTED_DLL)).c_str(), planted.c_str(), FALSE));
  // The default search finds the copy beside the exe, which shows that the copy is in place before
  // the change.
  HMODULE before = ::LoadLibraryW(L"morvel_planted.dll");
  EXPECT_NE(before, nullptr) << "the usual search finds it beside the exe";
  if (before) ::FreeLibrary(before);

  // After the change, the same name must fail with ERROR_MOD_NOT_FOUND while version.dll from the
  // system folder still loads. The last two calls of the test set the default directories back and
  // remove the copy.
  EXPECT_TRUE(AllowDllsFromSystemFolderOnly());
  EXPECT_EQ(::LoadLibraryW(L"morvel_planted.dll"), nullptr);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  HMODULE system = ::LoadLibraryW(L"version.dll");
  EXPECT_NE(system, nullptr) << "system DLLs still load";
  if (system) ::FreeLibrary(system);

  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  ::DeleteFileW(planted.c_str());
}

struct LibraryRequest {
  std::wstring fileName;
  DWORD flags;
};
std::vector<LibraryRequest> libraryRequests;
DWORD searchFlagError = 0;
// Stands for an older Windows, whose loader refuses the flag with this error.
HMODULE WINAPI LoadLibraryExWithoutSearchFlags(LPCWSTR fileName, HANDLE reserved, DWORD flags) {
  // Requests are recorded before any outcome, so failed requests are counted too.
  libraryRequests.push_back({fileName, flags});
  // Any request carrying LOAD_LIBRARY_SEARCH_SYSTEM32 fails with the chosen error. All other
  // requests go to the real loader.
  if (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) {
    ::SetLastError(searchFlagError);
    return nullptr;
  }
  return ::LoadLibraryExW(fileName, reserved, flags);
}

// Windows 7 without its loader update: the system folder's DLL by its full path.
TEST(SystemLibraries, LoadByFullPathWhereTheSearchFlagIsUnknown) {
  ScopedSeam load(LoadLibraryExCall, &LoadLibraryExWithoutSearchFlags);
  wchar_t system[MAX_PATH];
  // The system folder's path, from which the expected full path of the retry is built.
  ASSERT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  // With ERROR_INVALID_PARAMETER, LoadSystemLibrary retries with the system folder's full path and
  // LOAD_WITH_ALTERED_SEARCH_PATH, and the DLL loads. With ERROR_MOD_NOT_FOUND there is a single
  // request and no module.
  const struct {
    DWORD error;
    std::vector<std::wstring> requested;
    bool loads;
  } cases[] = {
      {ERROR_INVALID_PARAMETER, {L"version.dll", std::wstring(system) + L"\\version.dll"}, true},
      {ERROR_MOD_NOT_FOUND, {L"version.dll"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    searchFlagError = c.error;
    libraryRequests.clear();
    HMODULE module = LoadSystemLibrary(L"version.dll");
    EXPECT_EQ(module != nullptr, c.loads);
    if (module) ::FreeLibrary(module);
    // The sizes are asserted first so that the indexed comparison never reads past the recorded
    // requests.
    ASSERT_EQ(libraryRequests.size(), c.requested.size());
    for (std::size_t i = 0; i < c.requested.size(); ++i)
      EXPECT_EQ(libraryRequests[i].fileName, c.requested[i]);
    if (c.loads) {
      EXPECT_EQ(libraryRequests.back().flags, DWORD{LOAD_WITH_ALTERED_SEARCH_PATH});
    }
  }
}

// AsText gives the CF_TEXT bytes unchanged, breaks included, up to the first NUL. The 12 bytes
// "before\0after" give "before", and an empty text is still offered as CF_TEXT.
TEST(Clipboard, GivesTheTextBytesUpToTheFirstNul) {
  const struct {
    std::string set;
    std::string got;
  } cases[] = {
      {"a,b\nc,d", "a,b\nc,d"},
      {"\x95\x5c\t\x83\x5c\r\n", "\x95\x5c\t\x83\x5c\r\n"},
      {std::string("before\0after", 12), "before"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SetClipboardText(c.set);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->AsText(), c.got);
  }
}

// With only an image on the clipboard, CF_TEXT is not offered, and AsText returns an empty string
// rather than throwing.
TEST(Clipboard, NoTextWithAnImageOnly) {
  SetClipboardImage();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->AsText(), "");
}

// Another program's window on its own thread, which either holds the clipboard open or owns it
// with CF_TEXT offered for rendering later, a rendering it then never does.
class OtherClipboardUser {
 public:
  // kHolds opens the clipboard and keeps it open until the object is destroyed. kNeverRenders
  // takes ownership, offers CF_TEXT with null data, and closes the clipboard.
  enum Mode { kHolds, kNeverRenders };
  // ready_ and done_ are declared before thread_, so they are built before the thread starts. The
  // constructor waits up to 5 s for ready_.
  explicit OtherClipboardUser(Mode mode) : thread_([this, mode] { Run(mode); }) {
    // Pumping: taking the clipboard over sends this thread's old owner window a message.
    WaitUntil(
        [this] {
          // Without dispatching here, a message sent from the other thread to this thread's old
          // owner window could go unanswered, and its take-over could stall until the wait gives
          // up.
          MSG message;
          while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
          return ready_.load();
        },
        std::chrono::seconds(5));
  }
  // done_ ends the other thread's loop, and join waits until it has closed any clipboard it held
  // and destroyed its window, so the next case starts with the clipboard free.
  ~OtherClipboardUser() {
    done_ = true;
    thread_.join();
  }
  // False if OpenClipboard failed or the constructor's wait ran out.
  bool Ready() const { return ready_; }

 private:
  void Run(Mode mode) {
    // HWND_MESSAGE makes a message-only window, which receives messages but is never shown.
    HWND window = ::CreateWindowExA(0, "STATIC", "other", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    if (::OpenClipboard(window)) {
      if (mode == kNeverRenders) {
        ::EmptyClipboard();
        ::SetClipboardData(CF_TEXT, nullptr);
        ::CloseClipboard();
      }
      // ready_ is set only after the clipboard was opened, so Ready() also tells whether the
      // thread holds or owns it.
      ready_ = true;
    }
    // Answers WM_RENDERFORMAT, as a static control does: with no data.
    for (MSG message; !done_;) {
      while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    // Only kHolds still has the clipboard open, since kNeverRenders closed it at once.
    if (mode == kHolds && ready_) ::CloseClipboard();
    ::DestroyWindow(window);
  }

  std::atomic<bool> ready_{false}, done_{false};
  std::thread thread_;
};

// Text that cannot be had is an error, never an empty capture.
TEST(Clipboard, TextThatCannotBeHadIsAnError) {
  // A held clipboard must fail in OpenClipboard with ERROR_ACCESS_DENIED. A format that is never
  // rendered must fail in GetClipboardData, with a last error left unchecked (0).
  const struct {
    OtherClipboardUser::Mode mode;
    const wchar_t* message;
    const char* failedCall;
    DWORD error;
  } cases[] = {
      {OtherClipboardUser::kHolds, L"clipboard is used by another program", "OpenClipboard",
       ERROR_ACCESS_DENIED},
      {OtherClipboardUser::kNeverRenders, L"text in clipboard cannot be read", "GetClipboardData",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.message));
    // Text is put first so that CF_TEXT is already offered when the other program takes over.
    SetClipboardText("before");
    OtherClipboardUser other(c.mode);
    ASSERT_TRUE(other.Ready());
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT)) << "text is offered";
    const auto start = std::chrono::steady_clock::now();
    // The unary + turns each capture-less lambda into a plain function pointer, so that both share
    // one type in the list.
    for (const auto& read :
         {+[] { Clipboard()->AsText(); }, +[] { Clipboard()->AsTextWithoutLoss(); }}) {
      try {
        read();
        ADD_FAILURE() << "read";
      } catch (const EClipboardError& error) {
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.FailedCall(), c.failedCall);
        if (c.error != 0) {
          EXPECT_EQ(error.LastError(), c.error);
        }
      }
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (c.mode == OtherClipboardUser::kHolds) {
      // When the clipboard is held, each of the two reads waits about 2 s before it gives up, so
      // together they take at least 3800 ms, allowing 100 ms of slack per read.
      EXPECT_GE(waited, std::chrono::milliseconds(2 * 1900)) << "each read waits about 2 s";
    }
  }
  // Once the other program is gone, setting and reading text works again.
  SetClipboardText("after");
  EXPECT_EQ(Clipboard()->AsText(), "after");
}

// Clipboard managers hold the clipboard for moments after every change.
TEST(Clipboard, ABriefHoldIsWaitedFor) {
  SetClipboardText("waited for");
  std::atomic<bool> holding{false};
  // The holder keeps the clipboard open for 150 ms. A read that starts during the hold must wait
  // it out and then succeed.
  std::thread holder([&] {
    HWND window = ::CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    if (::OpenClipboard(window)) {
      holding = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      ::CloseClipboard();
    }
    ::DestroyWindow(window);
  });
  WaitUntil([&] { return holding.load(); }, std::chrono::seconds(5));
  // Records whether the hold had begun before the read. It is asserted only after join, so the
  // thread is joined even when this check fails.
  const bool held = holding;
  const AnsiString text = Clipboard()->AsText();
  holder.join();
  ASSERT_TRUE(held);
  EXPECT_EQ(text, "waited for");
}

// Run under code page 932 and under 1252. Text a Unicode program put on the clipboard is saved in
// the code page where it holds every character exactly, and as UTF-8 after a byte-order mark
// where it does not; an ANSI program's bytes are saved as they are.
TEST(Clipboard, TextIsSavedWithNoCharacterLost) {
  // The UTF-8 byte-order mark, EF BB BF.
  const std::string bom = "\xef\xbb\xbf";
  const struct {
    const char* what;
    std::u16string unicode;  // put as CF_UNICODETEXT, unless empty
    std::string ansi;        // put as CF_TEXT otherwise
    std::string under932, under1252;
  } cases[] = {
      {"ASCII", u"a,b\nc", "", "a,b\r\nc\r\n", "a,b\r\nc\r\n"},
      {"Japanese", u"\u91ce\u5bb6,\u8868", "", "\x96\xec\x89\xc6,\x95\x5c\r\n",
       bom + "\xe9\x87\x8e\xe5\xae\xb6,\xe8\xa1\xa8\r\n"},
      {"a best-fit character under 932", u"caf\u00e9", "", bom + "caf\xc3\xa9\r\n", "caf\xe9\r\n"},
      {"best-fit characters under 1252", u"\u0141\u00f3d\u017a", "",
       bom + "\xc5\x81\xc3\xb3"
             "d\xc5\xba\r\n",
       bom + "\xc5\x81\xc3\xb3"
             "d\xc5\xba\r\n"},
      {"a character outside the BMP", u"\U00020BB7\u91ce\u5bb6,\u2460", "",
       bom + "\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6,\xe2\x91\xa0\r\n",
       bom + "\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6,\xe2\x91\xa0\r\n"},
      {"a lone surrogate", std::u16string{u'a', 0xD842, u'b'}, "",
       bom + "a\xef\xbf\xbd"
             "b\r\n",
       bom + "a\xef\xbf\xbd"
             "b\r\n"},
      {"breaks and a NUL, fitting", std::u16string(u"a\r\nb\nc\rd\0e", 10), "",
       "a\r\nb\r\nc\r\nd\r\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"breaks and a NUL, as UTF-8", std::u16string(u"\u00e9\n\r\u91ce\0x", 6), "",
       bom + "\xc3\xa9\r\n\r\n\xe9\x87\x8e\r\n", bom + "\xc3\xa9\r\n\r\n\xe9\x87\x8e\r\n"},
      {"ANSI bytes invalid in the code page", u"", "\x81\x20\xa0\xfd\xff\x81\x7f",
       "\x81\x20\xa0\xfd\xff\x81\x7f\r\n", "\x81\x20\xa0\xfd\xff\x81\x7f\r\n"},
  };
  // Expected bytes exist only for these two code pages.
  ASSERT_TRUE(::GetACP() == 932 || ::GetACP() == 1252) << "code page " << ::GetACP();
  ScratchDir dir;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty Unicode field selects the ANSI case, which puts its bytes as CF_TEXT.
    if (c.unicode.empty()) {
      SetClipboardText(c.ansi);
    } else {
      SetClipboardUnicodeText(c.unicode);
    }
    TStringList lines;
    // The clipboard text is read into lines, saved as a new capture file, and compared byte for
    // byte with the expectation for the current code page.
    ReadClipboardText(lines);
    const std::wstring name = CaptureFileName(dir / L"", ++number);
    lines.SaveToFile(name);
    const std::string saved = ReadBytes(name);
    EXPECT_EQ(saved, ::GetACP() == 932 ? c.under932 : c.under1252);
    // A file saved without a byte-order mark must hold exactly what CF_TEXT gives, so text that
    // fits is stored as an ANSI program's bytes would be.
    if (saved.rfind(bom, 0) != 0) {
      EXPECT_EQ(saved, ExpectedFileBytes(Clipboard()->AsText())) << "the bytes CF_TEXT gives";
    }
  }
}

// Run under code page 932 and under 1252. Whether the code page holds a text exactly is decided
// as Windows documents the no-best-fit conversion: a text fits when converting it and back gives
// it again. Random texts from the ranges where code pages differ, surrogates and lone halves too.
TEST(Clipboard, TheCodePageDecisionAgreesWithARoundTrip) {
  const std::pair<char16_t, char16_t> ranges[] = {
      {0x20, 0x7E},     {0x80, 0xFF},     {0x100, 0x17F},   {0x2010, 0x2312}, {0x3000, 0x30FF},
      {0x4E00, 0x4E80}, {0xAC00, 0xAC40}, {0xD800, 0xDFFF}, {0xE000, 0xE010}, {0xFF01, 0xFFEF},
  };
  // The reference test converts to the ANSI code page with default flags and back again. The text
  // fits only if it comes back unchanged, and then the converted bytes are returned.
  const auto roundTrip = [](const std::u16string& text) -> std::optional<std::string> {
    const auto wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // Twice the unit count is enough room for 932 and 1252, which use at most two bytes a
    // character. On failure the conversion returns 0, and the string is left empty.
    std::string ansi(text.size() * 2, '\0');
    ansi.resize(static_cast<std::size_t>(::WideCharToMultiByte(
        CP_ACP, 0, wide, length, ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr)));
    std::wstring back(text.size() * 2, L'\0');
    back.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), back.data(),
                              static_cast<int>(back.size()))));
    if (back != std::wstring(wide, text.size())) return std::nullopt;
    return ansi;
  };
  // A fixed seed draws the same texts on every run, so a failure repeats.
  std::mt19937 random(20261212);
  int fitting = 0;
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    // Each text is 1 to 6 units long.
    const int length = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) {
      // Mostly one range a text, as real text is; sometimes any.
      const auto& [low, high] = ranges[(round + (random() % 4 == 0 ? random() : 0)) % 10];
      // Picks a unit from low to high inclusive. For 0xD800 to 0xDFFF this yields lone or paired
      // surrogate halves.
      text += static_cast<char16_t>(low + random() % (high - low + 1));
    }
    // ExactAnsiText must agree with the round trip both on whether the text fits and on the bytes
    // it gives.
    const std::optional<AnsiString> decided = ExactAnsiText(text);
    const std::optional<std::string> reference = roundTrip(text);
    std::string units;
    // The units are listed in decimal, so a failing text can be rebuilt from the message.
    for (const char16_t unit : text) units += " " + std::to_string(static_cast<unsigned>(unit));
    ASSERT_EQ(decided.has_value(), reference.has_value()) << "units" << units;
    if (decided) {
      EXPECT_EQ(*decided, *reference) << "units" << units;
      ++fitting;
    }
  }
  // Bounds on the mix: of the 3000 texts, more than 100 must fit and more than 300 must not.
  EXPECT_GT(fitting, 100) << "too few texts fit for the test to show much";
  EXPECT_LT(fitting, 2700) << "too few texts do not fit for the test to show much";
}

}  // namespace

namespace {

// Run with the file size limited (ulimit -f) to this many KiB, so that writing fails part-way.
TEST(LineList, AWriteFailureLeavesTheClosedPartialFile) {
  char limit[32] = {};
  // A return of zero means the variable is unset, and the test then skips.
  if (!::GetEnvironmentVariableA("MORVEL_FILE_SIZE_LIMIT_KIB", limit, sizeof limit)) {
    GTEST_SKIP() << "needs a file size limit";
  }
  // KiB are turned into bytes, so a limit of 64 gives 65536.
  const std::size_t limitBytes = std::stoul(limit) * 1024;
  ScratchDir dir;
  TStringList lines;
  // The text is four times the limit, so the write must hit the limit before it finishes.
  lines.SetText(std::string(4 * limitBytes, 'x'));
  try {
    lines.SaveToFile(dir / L"temp1.csv");
    FAIL() << "wrote past the limit";
  } catch (const EWriteError& error) {
    EXPECT_EQ(error.Message(), kWriteErrorMessage);
    // The failure comes from WriteFile itself, with a nonzero system error.
    EXPECT_EQ(error.FailedCall(), "WriteFile");
    EXPECT_NE(error.LastError(), 0u);
  }
  // The partial file holds at most the limit's worth of bytes.
  EXPECT_LE(ReadBytes(dir / "temp1.csv").size(), limitBytes);
  // DeleteFileA succeeds only if the stream closed its handle despite the write error.
  EXPECT_TRUE(::DeleteFileA((dir / "temp1.csv").c_str())) << "the file must have been closed";
}

}  // namespace
