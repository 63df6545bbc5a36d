#include <gtest/gtest.h>

#include "platform/sysutils.h"

namespace {

struct PathCase {
  const wchar_t* path;
  const wchar_t* directory;
  const wchar_t* fileName;
};

// UTF-16 names hold no byte that could pass for a separator (表 is U+8868, ¥ U+00A5).
const PathCase kPathCases[] = {
    {L"C:\\Tools\\morvel.exe", L"C:\\Tools\\", L"morvel.exe"},
    {L"C:\\\u8868\u00A5\\\u30BD.exe", L"C:\\\u8868\u00A5\\", L"\u30BD.exe"},
    {L"\\\\server\\share\\morvel.exe", L"\\\\server\\share\\", L"morvel.exe"},
    {L"\\\\?\\C:\\Tools\\morvel.exe", L"\\\\?\\C:\\Tools\\", L"morvel.exe"},
    {L"C:morvel.exe", L"C:", L"morvel.exe"},
    {L"morvel.exe", L"", L"morvel.exe"},
    {L"C:\\Tools\\", L"C:\\Tools\\", L""},
    {L"", L"", L""},
};

TEST(FileNames, SplitAtTheLastSeparator) {
  for (const PathCase& c : kPathCases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.directory);
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
  }
}

// The extended-length form lets the file API take paths over MAX_PATH; people and the shell get
// the ordinary one.
TEST(FileNames, ExtendedLengthAndOrdinaryForms) {
  const struct {
    const wchar_t* ordinary;
    const wchar_t* extended;
  } cases[] = {
      {L"C:\\d\\temp1.csv", L"\\\\?\\C:\\d\\temp1.csv"},
      {L"z:\\d\\", L"\\\\?\\z:\\d\\"},
      {L"\\\\server\\share\\temp1.csv", L"\\\\?\\UNC\\server\\share\\temp1.csv"},
      // Not full paths: the extended form would not name the same file, so none is made.
      {L"temp1.csv", L"temp1.csv"},
      {L"C:temp1.csv", L"C:temp1.csv"},
      {L"\\d\\temp1.csv", L"\\d\\temp1.csv"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(c.ordinary), c.extended);
    EXPECT_EQ(OrdinaryPath(c.extended), c.ordinary);
    EXPECT_EQ(ExtendedLengthPath(c.extended), c.extended) << "already extended";
    EXPECT_EQ(OrdinaryPath(c.ordinary), c.ordinary) << "already ordinary";
  }
  EXPECT_EQ(ExtendedLengthPath(L"\\\\.\\pipe\\x"), L"\\\\.\\pipe\\x") << "a device stays";
}

// Only drive and UNC paths have an ordinary form; the rest are never cut into relative paths.
TEST(FileNames, OrdinaryFormsOfExtendedPaths) {
  const struct {
    const wchar_t* path;
    const wchar_t* ordinary;
    bool network;
  } cases[] = {
      {L"\\\\?\\C:\\d\\", L"C:\\d\\", false},
      {L"\\\\?\\UNC\\server\\share\\", L"\\\\server\\share\\", true},
      {L"\\\\?\\unc\\server\\share\\", L"\\\\server\\share\\", true},
      {L"\\\\?\\Unc\\server\\share\\", L"\\\\server\\share\\", true},
      {L"\\\\server\\share\\d\\", L"\\\\server\\share\\d\\", true},
      {L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\d\\",
       L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\d\\", false},
      {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy1\\d\\",
       L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy1\\d\\", false},
      {L"\\\\?\\UNCLE\\d\\", L"\\\\?\\UNCLE\\d\\", false},
      {L"\\\\?\\C:", L"\\\\?\\C:", false},
      {L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x", false},
      {L"C:\\d\\", L"C:\\d\\", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OrdinaryPath(c.path), c.ordinary);
    EXPECT_EQ(IsNetworkPath(c.path), c.network);
  }
}

TEST(Numbers, IntToStrIsPlainDecimal) {
  const std::pair<long long, const char*> cases[] = {
      {1, "1"}, {10, "10"}, {0, "0"}, {-7, "-7"}, {4294967296LL, "4294967296"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(IntToStr(value), text);
}

}  // namespace
