#pragma once
// How the process's allocator treats large blocks.

namespace engine {

// From now on every block of a megabyte or more is given back to the system when it is
// freed. glibc otherwise raises its threshold past the largest block freed so far (a
// decoded atlas, 16 MB) and keeps later ones in its heap, where a freed block stays
// resident while anything above it lives; software GL keeps textures there too. Other
// allocators (a phone's) already work that way: nothing is changed there. A launch that
// counts on freed blocks staying in the heap (HeapReserve) calls this after it.
void giveLargeBlocksBack();

}  // namespace engine
