// Where DLLs come from: never beside the exe, and system DLLs by full path where the loader lacks
// the search flags.
#include "platform/win32/dll_search.h"

#include <gtest/gtest.h>

#include "platform/win32/application.h"
#include "platform/win32/system_function.h"
#include "support.h"

using namespace test_support;

namespace {

// Changes how this whole process finds DLLs, and puts the usual order back after.
TEST(DllSearch, ADllPlantedBesideTheExeIsNotLoaded) {
  const std::wstring planted = ExtractFilePath(Application->ExeName()) + L"morvel_planted.dll";
  ASSERT_TRUE(::CopyFileW(Wide(WindowsPath(PLANTED_DLL)).c_str(), planted.c_str(), FALSE));
  HMODULE before = ::LoadLibraryW(L"morvel_planted.dll");
  EXPECT_NE(before, nullptr) << "the usual search finds it beside the exe";
  if (before) ::FreeLibrary(before);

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
  libraryRequests.push_back({fileName, flags});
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
  ASSERT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0u);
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
    ASSERT_EQ(libraryRequests.size(), c.requested.size());
    for (std::size_t i = 0; i < c.requested.size(); ++i)
      EXPECT_EQ(libraryRequests[i].fileName, c.requested[i]);
    if (c.loads) {
      EXPECT_EQ(libraryRequests.back().flags, DWORD{LOAD_WITH_ALTERED_SEARCH_PATH});
    }
  }
}

}  // namespace
