#include "engine/LargeBlocks.h"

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

}  // namespace engine
