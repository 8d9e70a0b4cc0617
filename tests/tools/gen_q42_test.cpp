// The score that gen_q42 writes for the q42 source.
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

int32_t le32(const std::vector<uint8_t> &b, size_t at)
{
    return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
                                uint32_t{b[at + 3]} << 24);
}

TEST(gen_q42, a_full_score_in_time_order_on_the_figure_channels)
{
    temp_folder folder;
    ASSERT_EQ(run_tool("gen_q42", "inst.dat"), 0);
    const std::vector<uint8_t> bytes = temp_folder::read("inst.dat");
    ASSERT_EQ(bytes.size(), 280248u);
    std::set<int32_t> channels;
    int32_t last_time = 0, triggers = 0, offs = 0;
    for (size_t k = 0; k < 11677; ++k) {
        const size_t at = k * 24;
        const int32_t time = le32(bytes, at), channel = le32(bytes, at + 4), trigger = le32(bytes, at + 8),
                      on = le32(bytes, at + 12), param = le32(bytes, at + 16), param2 = le32(bytes, at + 20);
        ASSERT_GE(time, last_time) << k;
        last_time = time;
        channels.insert(channel);
        ASSERT_TRUE((trigger == 1 && on == 1) || (trigger == 0 && on == 0)) << k;
        (trigger ? triggers : offs) += 1;
        ASSERT_TRUE(param >= 0 && param < 96) << k;
        if (on && channel == 7)
            ASSERT_TRUE(param2 >= 40 && param2 <= 112) << k;
        else if (on && channel == 12)
            ASSERT_TRUE(param2 >= 2 && param2 <= 6) << k;
        else
            ASSERT_EQ(param2, 0) << k;
    }
    EXPECT_EQ(channels, (std::set<int32_t>{1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13}));
    EXPECT_GT(offs, 0);
    EXPECT_GT(triggers, offs);
    // Another run writes the same bytes.
    ASSERT_EQ(run_tool("gen_q42", "again.dat"), 0);
    EXPECT_EQ(temp_folder::read("again.dat"), bytes);
    EXPECT_EQ(run_tool("gen_q42", ""), 2);
}

} // namespace
