#pragma once
// Every allocation of the program it is linked into goes through a counting operator new: what is
// held at once, the largest amount held since a moment chosen, and the blocks allocated since.
// For single-threaded measures: a benchmark, a test of what one call holds.
#include <cstddef>
#include <vector>

namespace counting_new {

// Bytes held now.
std::size_t Held();

// From now on: the largest amount held, and the sizes of the blocks allocated (the first 64).
void Watch();
std::size_t LargestHeld();
std::vector<std::size_t> BlocksAllocated();

}  // namespace counting_new
