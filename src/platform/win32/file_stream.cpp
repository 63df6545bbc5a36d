#include "platform/win32/file_stream.h"

#include <windows.h>

#include <algorithm>

#include "platform/exceptions.h"
#include "platform/win32/volume.h"

CreateFileFunction CreateFileCall = &::CreateFileW;
CloseHandleFunction CloseFileCall = &::CloseHandle;
FlushFileBuffersFunction FlushFileCall = &::FlushFileBuffers;

// The volume is asked about first: once the file exists, nothing that may throw stands between
// its creation and its writing, which would leave an empty capture behind.
TFileStream::TFileStream(const std::wstring& fileName, FileMode /*mode: fmCreate*/)
    : flushBeforeClose_(WritesMayFailAfterClose(ExtractFilePath(fileName))),
      file_(CreateFileCall(ExtendedLengthPath(fileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (!file_) throw EFCreateError(fileName, ::GetLastError());
}

void TFileStream::WriteBuffer(const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file_.Get(), next, chunk, &written, nullptr))
      throw EWriteError(::GetLastError());
    if (written == 0) throw EWriteError(ERROR_WRITE_FAULT);
    next += written;
    size -= written;
  }
}

void TFileStream::Close() {
  // A failed flush leaves the handle to the destructor: the partial file stays, closed.
  if (flushBeforeClose_ && !FlushFileCall(file_.Get()))
    throw EWriteError(::GetLastError(), "FlushFileBuffers");
  // Released first: a failed close still leaves no handle to close again.
  if (!CloseFileCall(file_.Release())) throw EWriteError(::GetLastError(), "CloseHandle");
}
