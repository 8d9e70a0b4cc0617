// MEDIAN and PIXEL SORT through the chain.
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Median, RadiusFromTheLevelOrItsGenerator)
{
    // A white line one pixel thick on black, across (row 5) or down (column 5) a 12 x 11
    // frame. A run of three pixels across the line holds one white pixel: its median is
    // black, so the line goes; a run along the line keeps it.
    struct median_case {
        const char *what;
        uint8_t type;
        int32_t level;
        uint8_t selector;
        bool horizontal_line; // else a vertical line
        bool removed;
        bool exchanged;
    };
    // Generator 5 adds 1.
    const median_case cases[] = {
        {"ver, radius 1, horizontal line: removed", 1, 1, 0, true, true, true},
        {"ver, radius 1, vertical line: kept", 1, 1, 0, false, false, true},
        {"hor, radius 1, vertical line: removed", 0, 1, 0, false, true, true},
        {"hor, radius 2, horizontal line: kept", 0, 2, 0, true, false, true},
        {"radius 0: nothing happens", 1, 0, 0, true, false, false},
        {"radius 0, generator 5: radius 1", 1, 0, 5, true, true, true},
        {"radius 0, pair selector: no generator", 1, 0, 56, true, false, false},
    };
    effect_channel ch(12, 11);
    for (const median_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.median_on = 1;
        s.median_type = c.type;
        s.median_level = c.level;
        s.median_level_gen = c.selector;
        s.gens[4].out_a = 1;
        const bool across = c.horizontal_line;
        ch.fill([across](int x, int y) { return (across ? y : x) == 5 ? 0xFFFFFFFFu : grey(0); });
        uint32_t *received = ch.frame;
        ch.run();
        EXPECT_EQ(ch.frame != received, c.exchanged);
        const uint32_t on_line = across ? ch.at(6, 5) : ch.at(5, 6);
        EXPECT_EQ(on_line & 0xFFFFFF, c.removed ? 0u : 0xFFFFFFu);
        EXPECT_EQ(s.median_level, c.level);
    }
}

TEST(PixelSort, SortsEveryRowByMode)
{
    // Row 0: grey 3, 1, 2. Row 1: grey 10 and 200 (and 10 again). Lumas are
    // floor((28 + 151) v / 256) + floor(76 v / 256): 2, 0, 1 for 3, 1, 2; 8 for 10, 198 for
    // 200.
    struct sort_case {
        const char *what;
        uint8_t type;
        uint32_t row0[3];
        uint32_t row1[3];
    };
    const sort_case cases[] = {
        {"rgb_asc", 0, {grey(1), grey(2), grey(3)}, {grey(10), grey(10), grey(200)}},
        {"rgb_dsc", 1, {grey(3), grey(2), grey(1)}, {grey(200), grey(10), grey(10)}},
        // The bytes (B, G, R, A) of row 0: 3 3 3 2, 1 1 1 0, 2 2 2 1, sorted; of row 1:
        // 10 10 10 8, 200 200 200 198, 10 10 10 8, sorted.
        {"gray_asc", 2, {0x01010100, 0x02020201, 0x03030302}, {0x0A0A0808, 0x0A0A0A0A, 0xC8C8C8C6}},
        {"gray_dsc", 3, {0x02030303, 0x01020202, 0x00010101}, {0xC6C8C8C8, 0x0A0A0A0A, 0x08080A0A}},
        {"a mode no command sets", 4, {grey(3), grey(1), grey(2)}, {grey(10), grey(200), grey(10)}},
    };
    effect_channel ch(3, 2);
    for (const sort_case &c : cases) {
        SCOPED_TRACE(c.what);
        ch.state().pixel_sort_on = 1;
        ch.state().pixel_sort_type = c.type;
        const uint32_t input[2][3] = {{grey(3), grey(1), grey(2)}, {grey(10), grey(200), grey(10)}};
        ch.fill([&input](int x, int y) { return input[y][x]; });
        uint32_t *received = ch.frame;
        ch.run();
        EXPECT_EQ(ch.frame, received);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(ch.at(x, 0), c.row0[x]) << std::hex << ch.at(x, 0);
            EXPECT_EQ(ch.at(x, 1), c.row1[x]) << std::hex << ch.at(x, 1);
        }
    }
}

TEST(PixelSort, RowsOfOneColourStayAsTheyAre)
{
    effect_channel ch(7, 5);
    ch.state().pixel_sort_on = 1;
    ch.fill([](int, int y) { return 0xFF000000u | static_cast<uint32_t>(y) * 0x102030u; });
    const std::vector<uint32_t> before = ch.pixels();
    ch.run();
    EXPECT_EQ(ch.pixels(), before);
}

} // namespace
