// The Win32 half of classes.h.
#include "platform/classes.h"
#include "platform/win32/file_stream.h"

void TStringList::SaveToFile(const std::wstring& fileName) const {
  // The block first: a failed allocation must leave no empty file behind.
  const std::unique_ptr<char[]> block = NewWriteBlock();
  TFileStream stream(fileName, fmCreate);
  WriteLines(stream, block.get());
  stream.Close();
}
