#pragma once
// A stream that keeps what is written to it, to see the bytes a line list saves.

#include <cstddef>
#include <string>

#include "platform/classes.h"

namespace test_support {

struct MemoryStream : TStream {
  void WriteBuffer(const void* data, std::size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
  std::string bytes;
};

}  // namespace test_support
