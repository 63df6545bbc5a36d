// Any bytes, read as a form description, give either a form or the parser's own error, naming the
// line: no crash, no other exception, no leak, no hang and no unbounded memory (libFuzzer's
// -timeout and -rss_limit_mb watch the last two).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/form_description.h"

namespace {

std::size_t Objects(const DescribedObject& object) {
  std::size_t count = 1;
  for (const DescribedObject& child : object.children) count += Objects(child);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const DescribedObject form = ParseFormDescription(text);
    FUZZ_CHECK(!form.name.empty() && !form.className.empty());
    // Each object takes at least the 14 bytes of "object a:b end".
    FUZZ_CHECK(Objects(form) <= size / 14);
  } catch (const EReadError& error) {
    const std::wstring& message = error.Message();
    FUZZ_CHECK(message.rfind(L"Form description, line ", 0) == 0);
  }
  return 0;
}
