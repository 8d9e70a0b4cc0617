// picliner's work vectors: the larger buffers in big pages, the smaller on the heap, the
// records the same whichever holds them.
#include "sources/picliner/picliner_big_pages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr uintptr_t big_page = uintptr_t{2} << 20;

TEST(PiclinerBigPages, LargerBuffersLieInBigPagesAndKeepTheirRecords)
{
    constexpr size_t fewest = picliner_big_pages<int32_t>::fewest_bytes / sizeof(int32_t);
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
        picliner_big_vector<int32_t> v(c.count);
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
