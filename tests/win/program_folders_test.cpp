// The real morvel.exe beside files in any folder: trail bytes 0x5C, a name the code page cannot
// spell, a path longer than Excel or even the shell opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <tuple>

#include "platform/sysutils.h"
#include "program_fixture.h"

using namespace program_test;

namespace {

// 表 is 0x95 0x5C and ソ is 0x83 0x5C under code page 932: those second bytes are no separators.
TEST_F(Program, CapturesBesideAnExeWhosePathHasTrailBytes0x5C) {
  if (::GetACP() != 932) GTEST_SKIP() << "code page " << ::GetACP();
  const std::string folder = exeDir_ / "\x95\x5c\x83\x5c\\";
  const std::string exe = folder + "\x83\x5c\x95\x5c.exe";
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << ::GetLastError();
  ASSERT_TRUE(::CopyFileA(kMorvel.c_str(), exe.c_str(), TRUE)) << ::GetLastError();
  SetClipboardText("x");
  Process morvel(exe, workDir_.Path());
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ListFiles(folder, "temp*.csv"), std::vector<std::string>{"temp1.csv"});
  EXPECT_EQ(ReadBytes(folder + "temp1.csv"), "x\r\n");
  EXPECT_EQ(WaitForOpened(1),
            std::multiset<std::string>{OpenRequestFor(Wide(folder + "temp1.csv"))});
  Close(morvel, form);
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "nothing in the folder above";
}

// A folder the code page cannot name: under 932 Hangul and é (which would become "e"), and ¥
// (which would become the separator 0x5C); under 1252 the Japanese and Hangul.
TEST_F(CodePage, CapturesBesideAnExeInAFolderTheCodePageCannotName) {
  const std::wstring folder = exeDir_ / L"\u30C7\u30FC\u30BF\u00A5\uD55C\u00E9\\";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
  const std::wstring exe = folder + L"morvel.exe";
  ASSERT_TRUE(::CopyFileW(Wide(kMorvel).c_str(), exe.c_str(), TRUE)) << ::GetLastError();
  SetClipboardText("a,b\nc");
  Process morvel(exe, Wide(workDir_.Path()));
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ListFiles(folder, L"temp*.csv"), std::vector<std::wstring>{L"temp1.csv"});
  EXPECT_EQ(ReadBytes(folder + L"temp1.csv"), "a,b\r\nc\r\n");
  EXPECT_EQ(WaitForOpened(1), std::multiset<std::string>{OpenRequestFor(folder + L"temp1.csv")});
  Close(morvel, form);
  EXPECT_EQ(CaptureFiles(), std::vector<std::string>{}) << "nothing in the folder above";
}

// The volume and the file's index on it; zeros where the file cannot be opened.
std::tuple<DWORD, DWORD, DWORD> FileIdentity(const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  ::GetFileInformationByHandle(file, &info);
  ::CloseHandle(file);
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Deep project and synced folders: the capture's full path is longer than Excel opens (218
// characters), just under MAX_PATH, or longer than MAX_PATH.
class DeepFolder : public Program, public testing::WithParamInterface<std::size_t> {};

TEST_P(DeepFolder, ACaptureThereIsOpenedByAPathExcelTakes) {
  const std::size_t captureLength = GetParam();
  const std::wstring captureName = L"temp1.csv";
  std::wstring folder = exeDir_ / L"";
  for (std::size_t remaining = captureLength - folder.size() - captureName.size(); remaining > 0;) {
    std::size_t part = std::min<std::size_t>(60, remaining - 1);
    if (remaining - (part + 1) == 1) --part;  // no room would be left for a name
    folder += std::wstring(part, L'd') + L"\\";
    remaining -= part + 1;
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << ::GetLastError();
  }
  const std::wstring capture = folder + captureName;
  ASSERT_EQ(capture.size(), captureLength);
  const std::wstring exe = folder + L"morvel.exe";
  ASSERT_TRUE(::CopyFileW(Wide(kMorvel).c_str(), (L"\\\\?\\" + exe).c_str(), TRUE));
  SetClipboardText("deep,x\n");
  // Wine's CreateProcessW takes no full path this long; a name relative to this process's folder
  // reaches the exe all the same, and the program is given its full path.
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  Process morvel(L"morvel.exe", Wide(workDir_.Path()));
  ::SetCurrentDirectoryW(Wide(workDir_.Path()).c_str());
  // The shell is given the short form, which names the same file. No message comes, so the
  // window shows.
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr) << "the window never showed";
  const std::multiset<std::string> opened = WaitForOpened(1);
  ASSERT_EQ(opened.size(), 1u);
  const std::string request = *opened.begin();
  const std::string prefix = "open \"";
  ASSERT_EQ(request.rfind(prefix, 0), 0u) << request;
  const std::wstring given = AnsiToWide(
      std::string_view(request).substr(prefix.size(), request.size() - prefix.size() - 1), CP_UTF8);
  EXPECT_LE(given.size(), std::size_t{218}) << request;
  EXPECT_EQ(FileIdentity(given), FileIdentity(L"\\\\?\\" + capture)) << "the same file";
  EXPECT_EQ(ListFiles(L"\\\\?\\" + folder, L"temp*.csv"), std::vector<std::wstring>{captureName});
  EXPECT_EQ(ReadBytes(L"\\\\?\\" + capture), "deep,x\r\n");
  Close(morvel, form);
}

INSTANTIATE_TEST_SUITE_P(CapturePaths, DeepFolder, testing::Values(219, MAX_PATH - 1, 330),
                         [](const testing::TestParamInfo<std::size_t>& path) {
                           return std::to_string(path.param) + "Characters";
                         });

}  // namespace
