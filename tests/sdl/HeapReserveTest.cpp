// The heap reserve: a block allocated after it was released lands on pages already in
// memory (the point of it), unlike the same block without one; trimming gives them back.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/sdl/HeapReserve.h"

using engine::HeapReserve;

namespace {

// The share of the block's whole pages that are in memory.
// (An address, not a pointer: it is asked about freed blocks too.)
double residentShare(uintptr_t start, size_t bytes) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + bytes) & ~(page - 1);
    std::vector<unsigned char> in((end - begin) / page);
    if (in.empty() || mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return -1.0;
    size_t resident = 0;
    for (unsigned char c : in) resident += c & 1;
    return static_cast<double>(resident) / static_cast<double>(in.size());
}

}  // namespace

TEST(HeapReserve, ABlockAskedForAfterTheReserveLandsOnPagesAlreadyInMemory) {
    constexpr size_t kReserve = size_t{12} << 20, kBlock = kReserve - (size_t{256} << 10);
    HeapReserve reserve;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_FALSE(reserve.fill(kReserve)) << "a sanitizer's allocator has heaps of its own: nothing is reserved";
#else
    ASSERT_TRUE(reserve.fill(kReserve));
    EXPECT_TRUE(reserve.holding());
    EXPECT_FALSE(reserve.fill(kReserve)) << "once per reserve";
    reserve.release();
    EXPECT_FALSE(reserve.holding());
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    EXPECT_GT(residentShare(at, kBlock), 0.95) << "the driver's buffer would fault page by page";
    // Without a reserve, the same block's pages are not there until they are written.
    void* fresh = std::malloc(kBlock);
    ASSERT_NE(fresh, nullptr);
    EXPECT_LT(residentShare(reinterpret_cast<uintptr_t>(fresh), kBlock), 0.1);
    std::free(fresh);
    std::free(block);
    HeapReserve::trimHeap();
    EXPECT_LT(residentShare(at, kBlock), 0.05) << "unused pages go back to the system";
#endif
}
