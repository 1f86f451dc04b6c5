#include "engine/sdl/HeapReserve.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The sanitizers' allocators keep heaps of their own: nothing to reserve there.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VEXEL_HEAP_RESERVE 1
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace engine {

namespace {

#if VEXEL_HEAP_RESERVE
// Linux 5.14: faults the range in for writing without touching its bytes.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void faultIn(void* block, size_t bytes) {
    constexpr uintptr_t kPage = 4096, kLarge = uintptr_t{2} << 20;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (start + bytes) & ~(kPage - 1);
    if (end <= begin) return;
#ifdef MADV_HUGEPAGE
    const uintptr_t largeBegin = (start + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t largeEnd = (start + bytes) & ~(kLarge - 1);
    if (largeEnd > largeBegin) madvise(reinterpret_cast<void*>(largeBegin), largeEnd - largeBegin, MADV_HUGEPAGE);
#endif
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0)
        std::memset(block, 0, bytes);  // an older kernel: the same by hand
}
#endif

}  // namespace

HeapReserve::~HeapReserve() { release(); }

bool HeapReserve::fill(size_t bytes) {
#if VEXEL_HEAP_RESERVE
    if (_block || bytes == 0) return false;
    // Below the threshold the freed block sets, with room for the allocator's headers.
    if (bytes > kMaxBytes - 4096) bytes = kMaxBytes - 4096;
    // A block this large comes from its own mapping, and freeing it raises the threshold
    // above which blocks get their own mapping to its size (mallopt(3)): the second one
    // then comes from the heap, and stays there when freed.
    // (volatile: a compiler may otherwise drop a block nobody uses)
    void* volatile prime = std::malloc(kMaxBytes);
    std::free(prime);
    _block = std::malloc(bytes);
    if (!_block) return false;
    faultIn(_block, bytes);
    return true;
#else
    (void)bytes;
    return false;
#endif
}

void HeapReserve::release() {
    std::free(_block);
    _block = nullptr;
}

void HeapReserve::trimHeap() {
#if VEXEL_HEAP_RESERVE
    malloc_trim(0);
#endif
}

}  // namespace engine
