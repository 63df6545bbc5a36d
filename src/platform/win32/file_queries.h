#pragma once
// The file system's answers about names, through seams that a test or benchmark can count or make
// fail: on a network share each call may be a round trip.

#include <windows.h>

using GetFileAttributesFunction = DWORD(WINAPI*)(LPCWSTR fileName);
using FindFirstFileExFunction = HANDLE(WINAPI*)(LPCWSTR pattern, FINDEX_INFO_LEVELS level,
                                                LPVOID found, FINDEX_SEARCH_OPS search,
                                                LPVOID filter, DWORD flags);
using FindNextFileFunction = BOOL(WINAPI*)(HANDLE search, LPWIN32_FIND_DATAW found);

// GetFileAttributesW, FindFirstFileExW and FindNextFileW, unless a test has put its own here.
extern GetFileAttributesFunction GetFileAttributesCall;
extern FindFirstFileExFunction FindFirstFileExCall;
extern FindNextFileFunction FindNextFileCall;
