#pragma once

#include <string>

#include "platform/classes.h"
#include "platform/win32/handles.h"

enum FileMode {
  fmCreate,  // a new file; an existing one of that name is never replaced
};

class TFileStream : public TStream {
 public:
  // Throws EFCreateError naming the file when it cannot be created. Any length of path works.
  TFileStream(const std::wstring& fileName, FileMode mode);
  void WriteBuffer(const void* data, std::size_t size) override;
  // Closes the file, throwing EWriteError when the system reports a failure only now. On a network
  // share or a removable drive the file is flushed first, since there a lost write may surface
  // only after the close. Without Close, the file is closed on destruction and such a failure lost.
  void Close();

 private:
  bool flushBeforeClose_;
  UniqueFileHandle file_;
};

// CreateFileW, CloseHandle and FlushFileBuffers, unless a test has put its own here to make them
// fail.
using CreateFileFunction = HANDLE(WINAPI*)(LPCWSTR fileName, DWORD access, DWORD share,
                                           LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                           DWORD flags, HANDLE templateFile);
extern CreateFileFunction CreateFileCall;
using CloseHandleFunction = BOOL(WINAPI*)(HANDLE handle);
extern CloseHandleFunction CloseFileCall;
using FlushFileBuffersFunction = BOOL(WINAPI*)(HANDLE file);
extern FlushFileBuffersFunction FlushFileCall;
