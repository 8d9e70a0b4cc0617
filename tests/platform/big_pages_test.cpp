// Memory in big pages: aligned to a big page, writable over whole big pages, given back; and
// work vectors whose larger buffers lie in big pages, the smaller on the heap, the records the
// same whichever holds them.
#include "platform/big_page_vector.h"
#include "platform/big_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t big_page = size_t{2} << 20;

TEST(BigPages, MemoryLiesInWholeAlignedBigPages)
{
    // Sizes below, at and past one big page and a few of them; each taken while the ones
    // before are held, so that memory given to two of them shows as one's bytes changing.
    const size_t sizes[] = {1, 4096, big_page - 1, big_page, big_page + 1, 5 * big_page / 2};
    std::vector<uint8_t *> taken;
    for (size_t k = 0; k < std::size(sizes); ++k) {
        auto *memory = static_cast<uint8_t *>(sys_big_pages_alloc(sizes[k]));
        ASSERT_NE(memory, nullptr) << sizes[k] << " bytes";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % big_page, 0u) << sizes[k] << " bytes";
        // Every small page of its whole big pages written, the last byte too.
        const size_t whole = (sizes[k] + big_page - 1) / big_page * big_page;
        for (size_t at = 0; at < whole; at += 4096)
            memory[at] = static_cast<uint8_t>(k + 1);
        memory[whole - 1] = static_cast<uint8_t>(k + 1);
        taken.push_back(memory);
    }
    for (size_t k = 0; k < taken.size(); ++k) {
        const size_t whole = (sizes[k] + big_page - 1) / big_page * big_page;
        for (size_t at = 0; at < whole; at += 4096)
            ASSERT_EQ(taken[k][at], k + 1) << sizes[k] << " bytes, byte " << at;
        EXPECT_EQ(taken[k][whole - 1], k + 1) << sizes[k] << " bytes";
        sys_big_pages_free(taken[k], sizes[k]);
    }
    sys_big_pages_free(nullptr, big_page); // nothing
}

TEST(BigPageVector, LargerBuffersLieInBigPagesAndKeepTheirRecords)
{
    constexpr size_t fewest = big_page_allocator<int32_t>::fewest_bytes / sizeof(int32_t);
    struct {
        const char *what;
        size_t count;
        bool big;
    } cases[] = {
        {"a few records", 10, false},
        {"one record fewer than the fewest for big pages", fewest - 1, false},
        {"the fewest for big pages", fewest, true},
        {"a million records", size_t{1} << 20, true},
    };
    for (const auto &c : cases) {
        big_page_vector<int32_t> v(c.count);
        for (size_t k = 0; k < c.count; ++k)
            v[k] = static_cast<int32_t>(k * 7 + 1);
        // Whether the buffer starts on a big page: heap memory of these sizes does not.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % big_page == 0, c.big) << c.what;
        // Grown past its room (moved to a buffer in big pages), the records go with it.
        v.resize(2 * c.count + fewest);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % big_page, 0u) << c.what << ", grown";
        for (size_t k = 0; k < c.count; ++k)
            ASSERT_EQ(v[k], static_cast<int32_t>(k * 7 + 1)) << c.what << ", grown, record " << k;
        v.resize(1);
        v.shrink_to_fit(); // back to the heap
        EXPECT_EQ(v[0], 1) << c.what;
    }
}

} // namespace
