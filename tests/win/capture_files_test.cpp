// Choosing and creating capture files: the lowest free number, by one listing or name by name, and
// names taken or standing in the way.
#include "capture_files.h"

#include <gtest/gtest.h>

#include <optional>

#include "file_request_counter.h"
#include "platform/exceptions.h"
#include "platform/win32/file_stream.h"
#include "support.h"

using namespace test_support;

namespace {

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
  EXPECT_EQ(CaptureFileName(L"C:\\x\\", 10), L"C:\\x\\temp10.csv");
}

// The listing must find what asking for each name finds, as Windows compares names.
TEST(CaptureFiles, OneListingFindsWhatTestingEachNameFinds) {
  std::vector<std::string> run;
  for (int n = 1; n <= 40; ++n) run.push_back("temp" + std::to_string(n) + ".csv");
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const std::string& name : c.files) WriteBytes(dir / name, "");
    for (const std::string& name : c.directories)
      ASSERT_TRUE(::CreateDirectoryA((dir / name).c_str(), nullptr));
    const std::optional<long long> listed = FirstFreeCaptureNumberByListing(dir / L"", 1);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, c.first);
    EXPECT_EQ(FirstFreeCaptureNumberByTesting(dir / L"", 1), c.first);
    EXPECT_EQ(FirstFreeCaptureNumber(dir / L""), c.first);
  }
}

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
  FileRequestCounter requests;
  ScratchDir dir;
  for (int n = 1; n <= 5; ++n) WriteBytes(dir / ("temp" + std::to_string(n) + ".csv"), "");
  for (const bool denied : {false, true}) {
    SCOPED_TRACE(denied ? "denied" : "listed");
    requests.refuseListing = denied;
    requests.Reset();
    EXPECT_EQ(FirstFreeCaptureNumber(dir / L""), 6);
    EXPECT_EQ(requests.listings, 1);
    EXPECT_EQ(requests.attributes, denied ? 6 : 0);
  }
}

// Another program took the chosen names between the search and the creation.
TEST(CaptureFiles, ANameTakenSinceTheSearchIsSkippedNotReplaced) {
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

int entriesBeforeTheLinkFails = 0;
BOOL WINAPI FindNextFailingPartWay(HANDLE search, LPWIN32_FIND_DATAW found) {
  if (--entriesBeforeTheLinkFails < 0) {
    ::SetLastError(ERROR_NETNAME_DELETED);
    return FALSE;
  }
  return ::FindNextFileW(search, found);
}

// A share that drops part-way through a listing has not listed the folder: the names are tested
// one by one instead, and the number is the same.
TEST(CaptureFiles, AListingCutShortIsNotTakenAsWhole) {
  FileRequestCounter requests;
  ScratchDir dir;
  for (int n = 1; n <= 5; ++n) WriteBytes(dir / ("temp" + std::to_string(n) + ".csv"), "");
  ScopedSeam next(FindNextFileCall, &FindNextFailingPartWay);
  entriesBeforeTheLinkFails = 2;
  EXPECT_EQ(FirstFreeCaptureNumberByListing(dir / L"", 1), std::nullopt);
  entriesBeforeTheLinkFails = 2;
  requests.Reset();
  EXPECT_EQ(FirstFreeCaptureNumber(dir / L""), 6);
  EXPECT_EQ(requests.attributes, 6) << "tested name by name";
}

DWORD WINAPI AttributesThatCannotBeRead(LPCWSTR) {
  ::SetLastError(ERROR_ACCESS_DENIED);
  return INVALID_FILE_ATTRIBUTES;
}

// Another user's file in a folder that may be written but not listed: its name is there, but
// neither a listing nor its attributes say so. Creation does, and the capture moves on.
TEST(CaptureFiles, ANameWhoseExistenceCannotBeToldIsPassedBy) {
  FileRequestCounter requests;
  requests.refuseListing = true;
  ScopedSeam attributes(GetFileAttributesCall, &AttributesThatCannotBeRead);
  ScratchDir dir;
  WriteBytes(dir / "temp1.csv", "someone else's");
  WriteBytes(dir / "temp2.csv", "someone else's too");
  TStringList lines;
  lines.SetText("mine");
  const long long number = FirstFreeCaptureNumber(dir / L"");
  EXPECT_EQ(number, 1) << "nothing could tell";
  EXPECT_EQ(SaveAsNewCaptureFile(lines, dir / L"", number), dir / L"temp3.csv");
  EXPECT_EQ(ReadBytes(dir / "temp3.csv"), "mine\r\n");
  EXPECT_EQ(ReadBytes(dir / "temp1.csv"), "someone else's");
}

DWORD creationError = 0;
int creations = 0;
HANDLE WINAPI CreationRefusedOnce(LPCWSTR name, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE templateFile) {
  if (++creations == 1) {
    ::SetLastError(creationError);
    return INVALID_HANDLE_VALUE;
  }
  // A search that went on regardless ends at the next name rather than never.
  return ::CreateFileW(name, access, share, security, disposition, flags, templateFile);
}

// Only "the name exists" sends the capture to the next number: any other refusal is the folder's
// or the volume's, would meet every name alike, and fails the capture at once, naming the file.
TEST(CaptureFiles, ACreationRefusedForAnyOtherReasonFailsAtOnce) {
  ScopedSeam create(CreateFileCall, &CreationRefusedOnce);
  TStringList lines;
  lines.SetText("text");
  for (const DWORD error : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_WRITE_PROTECT},
                            DWORD{ERROR_DISK_FULL}, DWORD{ERROR_NETNAME_DELETED}}) {
    SCOPED_TRACE(error);
    ScratchDir dir;
    creationError = error;
    creations = 0;
    try {
      SaveAsNewCaptureFile(lines, dir / L"", 1);
      ADD_FAILURE() << "saved";
    } catch (const EFCreateError& failure) {
      EXPECT_EQ(failure.LastError(), error);
      EXPECT_EQ(failure.Message(), CannotCreateMessage(dir / L"temp1.csv"));
    }
    EXPECT_EQ(creations, 1) << "no other name tried";
    EXPECT_EQ(ListFiles(dir.Path(), "*"), std::vector<std::string>{});
  }
}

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
  EXPECT_EQ(ListFiles(dir.Path(), "*"), std::vector<std::string>{});
}

}  // namespace
