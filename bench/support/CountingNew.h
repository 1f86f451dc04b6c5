#pragma once
// Heap allocations counted by the replaced global operator new of CountingNew.cpp, which a
// benchmark compiles in to report allocations per frame; and, apart, the C libraries' own
// (its malloc, calloc and realloc wrap glibc's).

namespace bench {

// Allocations made by the whole process so far.
long long allocationCount();
// Bytes those allocations asked for.
long long allocatedBytes();

// Calls of malloc, calloc and realloc made outside operator new (the C libraries': SDL, the
// GL driver, FreeType) on threads that asked to be counted, so far; -1 where they cannot
// be counted (sanitizer builds, which replace malloc themselves, or another C library).
long long cAllocationCount();
// Counts the calling thread's C allocations from now on.
void countCAllocationsOfThisThread();

}  // namespace bench
