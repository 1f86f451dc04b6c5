#pragma once
// How the process's allocator treats large blocks.

#include <cstddef>

namespace engine {

// From now on every block of a megabyte or more is given back to the system when it is
// freed. glibc otherwise raises its threshold past the largest block freed so far (a
// decoded atlas, 16 MB) and keeps later ones in its heap, where a freed block stays
// resident while anything above it lives; software GL keeps textures there too. Other
// allocators (a phone's) already work that way: nothing is changed there. A launch that
// counts on freed blocks staying in the heap (HeapReserve) calls this after it.
void giveLargeBlocksBack();

// The whole pages inside [data, data + bytes) go back to the system now; the block stays
// the caller's, reading as zeros where its pages went. For a large block about to be
// freed into a heap that would keep it resident (a thread's heap keeps what is freed at
// its top, and no trim reaches it).
void releasePages(void* data, size_t bytes);

}  // namespace engine
