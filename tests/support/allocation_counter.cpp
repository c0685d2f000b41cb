// The global operator new, counting while asked to.
#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

void SetCountingAllocations(bool on) { g_counting = on; }
bool CountingAllocations() { return g_counting; }
long AllocationsCounted() { return g_allocations; }
void ResetAllocationsCounted() { g_allocations = 0; }

void* operator new(std::size_t size) {
  // Counted before malloc, so a request that then fails with bad_alloc is still counted.
  if (g_counting) ++g_allocations;
  // A zero-byte request asks malloc for one byte, so a successful new never returns null; a failed
  // malloc throws bad_alloc as operator new must.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
