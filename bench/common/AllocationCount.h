#pragma once
// Heap allocations counted for the benchmarks' "nothing allocated in steady state" goals. Linking
// ragfight_bench_alloc replaces the global operator new with a counting one.
namespace rf::bench {

// Allocations made so far by this process.
long long Allocations();
// Counts one allocation made through another allocator (a library's own hook).
void CountAllocation();

}  // namespace rf::bench
