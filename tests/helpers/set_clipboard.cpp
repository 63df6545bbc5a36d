// Puts the bytes of standard input on the clipboard as CF_TEXT, exactly (for scripts).
#include <cstdio>
#include <string>

#include "clipboard_setter.h"

int main() {
  std::string bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) bytes.append(chunk, n);
  return PutClipboardText(bytes) ? 0 : 1;
}
