#pragma once
// Heap pages faulted in ahead for the GL driver's first large buffers (the drawing
// surface's depth and stencil, the atlas texture). A software rasteriser (llvmpipe)
// takes those from malloc and clears them when they are made: on fresh pages that is a
// fault per 4 KB page on the game thread, about 9 ms for a 2048x2048 atlas. The reserve
// is taken from the heap and faulted in on a thread beside the window's opening, then
// freed right before the driver asks, so that its allocations land on it. With glibc's allocator only
// (it keeps a freed block below its trim threshold for the next allocations); elsewhere,
// sanitizers' allocators included, it does nothing.

#include <cstddef>
#include <thread>

namespace engine {

class HeapReserve {
public:
    HeapReserve() = default;
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // Takes `bytes` (at most kMaxBytes) from the heap on the calling thread, and faults
    // them in on another. Once per reserve; false when there is nothing to do.
    bool fill(size_t bytes);
    // Gives the pages back to the allocator for the next allocations, once faulted in.
    void release();
    // What the heap holds unused after the launch goes back to the system.
    static void trimHeap();

    // glibc serves blocks below this size from its heap once a block of it was freed
    // (its own limit for that is 32 MB).
    static constexpr size_t kMaxBytes = size_t{31} << 20;
    bool holding() const { return _block != nullptr; }

private:
    void* _block = nullptr;
    std::thread _faulting;
};

}  // namespace engine
