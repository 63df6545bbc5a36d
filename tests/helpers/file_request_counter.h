#pragma once
// Counts, for one scope, the file system's name queries the layer makes through its seams: what a
// search for a free name costs, where on a share each request may be a round trip. It can also
// refuse listings, as a folder does that may be written but not listed.

#include <windows.h>

#include "platform/win32/file_queries.h"

class FileRequestCounter {
 public:
  FileRequestCounter() {
    GetFileAttributesCall = &CountGetFileAttributes;
    FindFirstFileExCall = &CountFindFirstFileEx;
    FindNextFileCall = &CountFindNextFile;
    Reset();
  }
  FileRequestCounter(const FileRequestCounter&) = delete;
  FileRequestCounter& operator=(const FileRequestCounter&) = delete;
  ~FileRequestCounter() {
    GetFileAttributesCall = &::GetFileAttributesW;
    FindFirstFileExCall = &::FindFirstFileExW;
    FindNextFileCall = &::FindNextFileW;
    refuseListing = false;
  }

  static void Reset() { attributes = listings = nexts = 0; }

  static inline long attributes = 0, listings = 0, nexts = 0;
  static inline bool refuseListing = false;

 private:
  static DWORD WINAPI CountGetFileAttributes(LPCWSTR name) {
    ++attributes;
    return ::GetFileAttributesW(name);
  }
  static HANDLE WINAPI CountFindFirstFileEx(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID found,
                                            FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
    ++listings;
    if (refuseListing) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    return ::FindFirstFileExW(pattern, level, found, search, filter, flags);
  }
  static BOOL WINAPI CountFindNextFile(HANDLE search, LPWIN32_FIND_DATAW found) {
    ++nexts;
    return ::FindNextFileW(search, found);
  }
};
