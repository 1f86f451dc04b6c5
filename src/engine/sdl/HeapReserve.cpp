#include "engine/sdl/HeapReserve.h"

#include <cstdint>
#include <cstdlib>
#include <system_error>

// The sanitizers' allocators keep heaps of their own: nothing to reserve there.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VEXEL_HEAP_RESERVE 1
#include <malloc.h>
#endif

namespace engine {

namespace {

#if VEXEL_HEAP_RESERVE
// A byte written into each 4 KB page. Faults go the page's own way, beside the window's
// opening; asking the kernel to populate the range instead, or for 2 MB pages, holds the
// process's map lock for milliseconds (a compaction for the large ones), and the opening
// window's library loading waits on it.
void faultIn(void* block, size_t bytes) {
    constexpr size_t kPage = 4096;
    volatile uint8_t* bytesOf = static_cast<uint8_t*>(block);
    for (size_t at = 0; at < bytes; at += kPage) bytesOf[at] = 0;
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
    // Taken here, on the thread that will ask for the driver's buffers (their arena of the
    // heap); faulted in on a thread of its own.
    _block = std::malloc(bytes);
    if (!_block) return false;
    void* block = _block;
    try {
        _faulting = std::thread([block, bytes] { faultIn(block, bytes); });
    } catch (const std::system_error&) {
        // No thread to be had: the pages fault as they are used.
    }
    return true;
#else
    (void)bytes;
    return false;
#endif
}

void HeapReserve::release() {
    // Done long before: the window takes tens of milliseconds to open.
    if (_faulting.joinable()) _faulting.join();
    std::free(_block);
    _block = nullptr;
}

void HeapReserve::trimHeap() {
#if VEXEL_HEAP_RESERVE
    malloc_trim(0);
#endif
}

}  // namespace engine
