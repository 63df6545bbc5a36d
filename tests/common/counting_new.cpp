/*
 * Replaces global new and delete so that tests can see how much is held, the peak since Watch, and
 * the sizes of the first 64 allocations since then.
 */
#include "counting_new.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

std::size_t held = 0, largest = 0;
// Kept without allocating: operator new cannot call itself.
constexpr std::size_t kBlocksKept = 64;
std::size_t blocks[kBlocksKept];
std::size_t blockCount = 0;

// Each block carries its size in front, in a header that keeps malloc's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  held += size;
  largest = std::max(largest, held);
  // Past 64, allocations are only counted.
  if (blockCount < kBlocksKept) blocks[blockCount] = size;
  ++blockCount;
  return static_cast<char*>(block) + kHeader;
}

void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  held -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept {
  operator delete(pointer);
}

namespace counting_new {

std::size_t Held() {
  return held;
}

void Watch() {
  // The peak starts from what is held now: with 100 held, allocating 40, freeing it and then
  // allocating 30 leaves LargestHeld at 140.
  largest = held;
  blockCount = 0;
}

std::size_t LargestHeld() {
  return largest;
}

std::vector<std::size_t> BlocksAllocated() {
  const std::size_t count = std::min(blockCount, kBlocksKept);
  std::vector<std::size_t> sizes(blocks, blocks + count);
  return sizes;
}

}  // namespace counting_new
