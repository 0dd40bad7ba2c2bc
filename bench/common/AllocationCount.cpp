/*
 * Counts heap allocations by replacing the global operator new with one that bumps a relaxed
 * atomic before calling malloc; both deletes pair it with free. Nothing resets the total, so
 * callers read it twice and subtract.
 */
#include "bench/common/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> gAllocations{0};
}

namespace rf::bench {
long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
void CountAllocation() { gAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace rf::bench

// The replaced new hands out malloc memory, freed here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  rf::bench::CountAllocation();
  if (void* p = std::malloc(n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
