/*
 * Finds and destroys owned components, and saves the line list. Each save allocates one write
 * block and lends it to WriteLines, which streams the ANSI text with CR LF breaks, or the UTF-16
 * text as UTF-8 after a byte-order mark.
 */
#include "platform/classes.h"

#include <new>

#include "platform/exceptions.h"
#include "platform/line_breaks.h"

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  for (const auto& component : components_) {
    if (component->Name() == name) return component.get();
  }
  return nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) components_.pop_back();
}

std::unique_ptr<char[]> TStringList::NewWriteBlock() const {
  // Uses nothrow so that a failed allocation becomes an EOutOfMemory naming the buffer.
  std::unique_ptr<char[]> block(new (std::nothrow) char[blockSize_]);
  if (!block) throw EOutOfMemory("the write buffer", blockSize_);
  return block;
}

void TStringList::WriteLines(TStream& stream, char* block) const {
  const BlockSink sink = [&stream](const char* data, std::size_t size) {
    stream.WriteBuffer(data, size);
  };
  if (unicode_.empty()) {
    WriteLinesWithCrLf(text_, block, blockSize_, sink);
  } else {
    stream.WriteBuffer("\xEF\xBB\xBF", 3);
    WriteUtf16LinesAsUtf8(unicode_, block, blockSize_, sink);
  }
}

void TStringList::SaveToStream(TStream& stream) const {
  WriteLines(stream, NewWriteBlock().get());
}
