#pragma once
// Heap allocations counted by the replaced global operator new of CountingNew.cpp, which a
// benchmark compiles in to report allocations per frame.

namespace bench {

// Allocations made by the whole process so far.
long long allocationCount();
// Bytes those allocations asked for.
long long allocatedBytes();

}  // namespace bench
