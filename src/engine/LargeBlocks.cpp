#include "engine/LargeBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

void giveLargeBlocksBack() {
#ifdef __GLIBC__
    // Fixing the threshold also stops glibc from moving it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void releasePages(void* data, size_t bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    if (!data || page <= 0) return;
    const uintptr_t p = static_cast<uintptr_t>(page);
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + p - 1) & ~(p - 1);
    const uintptr_t end = (start + bytes) & ~(p - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace engine
