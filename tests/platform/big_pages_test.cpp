// Memory in big pages: aligned to a big page, writable over whole big pages, given back.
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

} // namespace
