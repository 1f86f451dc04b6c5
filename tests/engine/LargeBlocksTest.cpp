// Pages let go of inside a block still held: gone from memory, zeros on the next read,
// and nothing outside the whole pages touched.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "engine/LargeBlocks.h"

using namespace engine;

namespace {

// How many of the pages from `at` for `pages` pages are in memory.
size_t residentPages(const uint8_t* at, size_t pages) {
    std::vector<unsigned char> in(pages);
    if (mincore(const_cast<uint8_t*>(at), pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)), in.data()) != 0)
        return SIZE_MAX;
    size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

}  // namespace

TEST(LargeBlocksTest, ReleasedPagesLeaveMemoryReadAsZerosAndTheBytesAroundThemKeepTheirValues) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // A block of its own mapping, so that its pages can be counted; the range to let go of
    // starts and ends inside pages.
    const size_t pages = 64;
    void* mapped = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    uint8_t* block = static_cast<uint8_t*>(mapped);
    for (size_t i = 0; i < pages * page; ++i) block[i] = 7;
    ASSERT_EQ(residentPages(block, pages), pages);
    const size_t from = page / 2, bytes = (pages - 1) * page;  // ends half a page before the end
    releasePages(block + from, bytes);
    // Whole pages 1 to 62 go; page 0 and 63 hold bytes outside the range.
    EXPECT_EQ(residentPages(block, pages), 2u);
    EXPECT_EQ(block[from], 7);
    EXPECT_EQ(block[page - 1], 7);
    EXPECT_EQ(block[page], 0);
    EXPECT_EQ(block[(pages - 1) * page - 1], 0);
    EXPECT_EQ(block[from + bytes - 1], 7);
    munmap(mapped, pages * page);
}
