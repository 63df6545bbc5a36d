#pragma once
// Components with an owner, streams, and the line list.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/sysutils.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A component is owned by another, which destroys it.
class TComponent : public TObject {
 public:
  // The owner takes the component through InsertComponent.
  explicit TComponent(TComponent* /*owner*/) {}
  ~TComponent() override { DestroyComponents(); }

  const AnsiString& Name() const { return name_; }
  void SetName(AnsiString name) { name_ = std::move(name); }

  // Takes ownership of a component made with this one as its owner.
  template <class C>
  C* InsertComponent(std::unique_ptr<C> component) {
    C* raw = component.get();
    components_.push_back(std::move(component));
    return raw;
  }
  TComponent* FindComponent(const AnsiString& name) const;
  std::size_t ComponentCount() const { return components_.size(); }
  TComponent* Components(std::size_t index) const { return components_[index].get(); }

 protected:
  // Destroys the owned components, newest first.
  void DestroyComponents();

 private:
  AnsiString name_;
  std::vector<std::unique_ptr<TComponent>> components_;
};

class TStream : public TObject {
 public:
  // Writes all of it, or throws EWriteError.
  virtual void WriteBuffer(const void* data, std::size_t size) = 0;
};

// A list of lines, kept as the text they came from: splitting happens in one pass while saving,
// so a huge text costs no allocation per line and no second copy.
class TStringList : public TObject {
 public:
  // ANSI text, saved byte for byte but for the line breaks.
  void SetText(AnsiString text) {
    text_ = std::move(text);
    unicode_.clear();
  }
  // UTF-16 text, saved as UTF-8 after a byte-order mark.
  void SetUnicodeText(std::u16string text) {
    unicode_ = std::move(text);
    text_.clear();
  }
  // Each line followed by CR LF, written in blocks. Throws EOutOfMemory when no block can be had.
  void SaveToStream(TStream& stream) const;
  // The same into a file it creates new (Win32: win32/classes_win32.cpp). No file is created when
  // no block can be had; a failure to close it is an EWriteError.
  void SaveToFile(const std::wstring& fileName) const;
  // Large blocks keep the number of writes low; a larger one than the default gains nothing.
  void SetWriteBlockSize(std::size_t size) { blockSize_ = size; }

 private:
  std::unique_ptr<char[]> NewWriteBlock() const;
  void WriteLines(TStream& stream, char* block) const;

  // At most one of the two holds text; empty text of either kind saves as nothing.
  AnsiString text_;
  std::u16string unicode_;
  std::size_t blockSize_ = 1 << 20;
};
