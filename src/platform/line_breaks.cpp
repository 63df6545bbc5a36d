#include "platform/line_breaks.h"

#include <algorithm>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#define MORVEL_HAS_SSE2_SCAN 1
#include <emmintrin.h>
#if defined(_WIN32) && !defined(__SSE2__)
#include <windows.h>
#endif
#endif

namespace {

bool ProcessorHasSse2() {
#if defined(__SSE2__)
  return true;  // the build requires it anyway (x86-64)
#elif defined(MORVEL_HAS_SSE2_SCAN) && defined(_WIN32)
  return ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
#elif defined(MORVEL_HAS_SSE2_SCAN)
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

ByteScan activeScan = ProcessorHasSse2() ? ByteScan::kSse2 : ByteScan::kScalar;

// A CR not followed by LF, or an LF not preceded by CR.
bool IsLoneBreak(const char* data, std::size_t size, std::size_t at) {
  if (data[at] == '\r') return at + 1 >= size || data[at + 1] != '\n';
  return data[at] == '\n' && (at == 0 || data[at - 1] != '\r');
}

#if defined(MORVEL_HAS_SSE2_SCAN)
// Only these functions use SSE2; the rest of the program runs on any x86. Each returns how far it
// got: the first hit, or where fewer than a whole step of bytes is left.

__attribute__((target("sse2"))) std::size_t FindEitherByteSse2(const char* data, std::size_t size,
                                                               char a, char b) {
  const __m128i wantA = _mm_set1_epi8(a);
  const __m128i wantB = _mm_set1_epi8(b);
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int hits =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, wantA), _mm_cmpeq_epi8(chunk, wantB)));
    if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
  return i;
}

// From `i` >= 1, each byte checked against its neighbours, so a CR LF pair costs no more than
// plain text.
__attribute__((target("sse2"))) std::size_t FindLoneLineBreakSse2(const char* data,
                                                                  std::size_t size, std::size_t i) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 17 <= size; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 1));
    const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
    const __m128i loneLf = _mm_andnot_si128(_mm_cmpeq_epi8(previous, cr), _mm_cmpeq_epi8(here, lf));
    const int hits = _mm_movemask_epi8(_mm_or_si128(loneCr, loneLf));
    if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
  return i;
}
#endif

}  // namespace

ByteScan ActiveByteScan() {
  return activeScan;
}

bool UseByteScan(ByteScan scan) {
  if (scan == ByteScan::kSse2 && !ProcessorHasSse2()) return false;
  activeScan = scan;
  return true;
}

std::size_t FindEitherByte(const char* data, std::size_t size, char a, char b) {
  std::size_t i = 0;
#if defined(MORVEL_HAS_SSE2_SCAN)
  // The C runtime's memchr is slow on some systems, and finds only one byte.
  if (activeScan == ByteScan::kSse2) {
    i = FindEitherByteSse2(data, size, a, b);
    if (i < size && (data[i] == a || data[i] == b)) return i;
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == a || data[i] == b) return i;
  }
  return size;
}

std::size_t FindLoneLineBreak(std::string_view text, std::size_t from) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
  if (i == 0 && size > 0) {
    if (IsLoneBreak(data, size, 0)) return 0;
    i = 1;
  }
#if defined(MORVEL_HAS_SSE2_SCAN)
  if (activeScan == ByteScan::kSse2) {
    i = FindLoneLineBreakSse2(data, size, i);
    if (i < size && IsLoneBreak(data, size, i)) return i;
  }
#endif
  for (; i < size; ++i) {
    if (IsLoneBreak(data, size, i)) return i;
  }
  return size;
}

namespace {

class BlockWriter {
 public:
  BlockWriter(char* block, std::size_t blockSize, const BlockSink& sink)
      : block_(block), blockSize_(blockSize), sink_(sink) {}

  void AppendCrLf() {
    if (blockSize_ - used_ < 2) {
      Append("\r\n", 2);
      return;
    }
    block_[used_++] = '\r';
    block_[used_++] = '\n';
    if (used_ == blockSize_) Flush();
  }

  void Append(const char* data, std::size_t size) {
    while (size > 0) {
      const std::size_t room = blockSize_ - used_;
      const std::size_t take = size < room ? size : room;
      std::memcpy(block_ + used_, data, take);
      used_ += take;
      data += take;
      size -= take;
      if (used_ == blockSize_) Flush();
    }
  }

  // Copies units that are ASCII but no break, up to the first other one or a full block; returns
  // how many it took. Most of a spreadsheet's text is such runs.
  std::size_t PutAsciiRun(const char16_t* units, std::size_t count) {
    const std::size_t most = std::min(count, blockSize_ - used_);
    char* out = block_ + used_;
    std::size_t taken = 0;
    while (taken < most) {
      const char16_t unit = units[taken];
      if (unit >= 0x80 || unit == u'\r' || unit == u'\n') break;
      out[taken++] = static_cast<char>(unit);
    }
    used_ += taken;
    if (used_ == blockSize_) Flush();
    return taken;
  }

  void Put(unsigned value) {
    block_[used_++] = static_cast<char>(value);
    if (used_ == blockSize_) Flush();
  }

  void Flush() {
    if (used_ == 0) return;
    sink_(block_, used_);
    used_ = 0;
  }

 private:
  char* block_;
  std::size_t blockSize_;
  const BlockSink& sink_;
  std::size_t used_ = 0;
};

}  // namespace

void WriteLinesWithCrLf(std::string_view text, char* block, std::size_t blockSize,
                        const BlockSink& sink) {
  BlockWriter writer(block, blockSize, sink);
  // Runs up to the next lone CR or LF are already in their final form, CR LF pairs included.
  std::size_t runStart = 0;
  for (;;) {
    const std::size_t lone = FindLoneLineBreak(text, runStart);
    writer.Append(text.data() + runStart, lone - runStart);
    if (lone == text.size()) break;
    writer.AppendCrLf();
    runStart = lone + 1;
  }
  const bool lastLineUnended = !text.empty() && text.back() != '\r' && text.back() != '\n';
  if (lastLineUnended) writer.AppendCrLf();
  writer.Flush();
}

void WriteUtf16LinesAsUtf8(std::u16string_view text, char* block, std::size_t blockSize,
                           const BlockSink& sink) {
  BlockWriter writer(block, blockSize, sink);
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    i += writer.PutAsciiRun(text.data() + i, size - i);
    if (i == size) break;
    char32_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
      writer.AppendCrLf();
    } else if (c < 0x80) {
      writer.Put(c);
    } else if (c < 0x800) {
      writer.Put(0xC0 | c >> 6);
      writer.Put(0x80 | (c & 0x3F));
    } else {
      if (c >= 0xD800 && c <= 0xDFFF) {
        const bool pair =
            c <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        c = pair ? 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00) : 0xFFFD;
      }
      if (c >= 0x10000) {
        writer.Put(0xF0 | c >> 18);
        writer.Put(0x80 | ((c >> 12) & 0x3F));
      } else {
        writer.Put(0xE0 | c >> 12);
      }
      writer.Put(0x80 | ((c >> 6) & 0x3F));
      writer.Put(0x80 | (c & 0x3F));
    }
  }
  const bool lastLineUnended = !text.empty() && text.back() != u'\r' && text.back() != u'\n';
  if (lastLineUnended) writer.AppendCrLf();
  writer.Flush();
}
