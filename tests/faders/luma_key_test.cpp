/*
 * Checks the arithmetic of the luma key: how a table set turns a key level into offsets and
 * weights per group, and how the blend, copy, outline and shade routines use a source pixel's
 * brightness to change a destination. The tables are global and indexed by set, so a test builds
 * the set it reads first. The copy, outline and shade routines are given no frame size and work on
 * the current render size, so a fake_mixer has to be alive when they run. Expected values are
 * worked by hand or by a plain per-pixel rule, so a change of rounding or of a strict comparison
 * shows.
 */
#include "tests/faders/fake_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A set's three tables at group g: the offset (both tables) and the weight per lane.
struct group_value {
    int32_t offset;
    int32_t weight;
};

// Reads one group and checks its layout on the way. An index of 6 p + S lands on the second or
// third lane when S is no multiple of 3, so the three lanes must agree for it to mean group 2 p +
// S / 3. A mismatch is reported, but the values are still returned.
group_value group(int set, int g)
{
    const luma_key_set &t = luma_key_tables[set];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t.offsets3[3 * g + k], t.offsets1[g]) << "group " << g;
        EXPECT_EQ(t.weights3[3 * g + k], t.weights3[3 * g]) << "group " << g;
    }
    const int32_t w = t.weights3[3 * g];
    // The weight is packed twice, in the high and the low 16 bits: 255 is held as 0x00FF00FF.
    EXPECT_EQ(w >> 16, w & 0xFFFF) << "group " << g;
    return {t.offsets1[g], w & 0xFFFF};
}

TEST(luma_key_tables, build_the_soft_band_for_the_level)
{
    struct group_case {
        int level, g;
        int32_t offset, weight;
    };
    // The values follow a ramp from group 256 + level to group 512 - level. At j groups into a
    // ramp of length n the offset is floor(127 j / n) * 256 and the weight floor(255 j / n): level
    // 64, group 447 has j = 127 and n = 128, giving 126 * 256 = 0x7E00 and 253. At levels 200 and
    // 255 the ends have crossed, and what remains is a hard step at group 512 - level.
    const group_case cases[] = {
        {0, 0, 0, 0},          {0, 255, 0, 0},         {0, 256, 0, 0},     {0, 257, 0, 0},
        {0, 384, 0x3F00, 127}, {0, 510, 0x7E00, 253},  {0, 511, 0x7E00, 254}, {0, 512, 0x7F00, 255},
        {0, 767, 0x7F00, 255}, {127, 0, 0, 0},         {127, 382, 0, 0},   {127, 383, 0, 0},
        {127, 384, 0x3F00, 127}, {127, 385, 0x7F00, 255}, {127, 767, 0x7F00, 255},
        {200, 311, 0, 0},      {200, 312, 0x7F00, 255}, {255, 256, 0, 0},  {255, 257, 0x7F00, 255},
        {64, 319, 0, 0},       {64, 320, 0, 0},        {64, 447, 0x7E00, 253}, {64, 448, 0x7F00, 255},
    };
    for (const group_case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " group " << c.g);
        luma_key_tables_build(6, c.level);
        const group_value v = group(6, c.g);
        EXPECT_EQ(v.offset, c.offset);
        EXPECT_EQ(v.weight, c.weight);
    }
}

TEST(luma_key_tables, every_level_rises_monotonically_from_a_to_b)
{
    // Steps of 3 reach both 0 and 255.
    for (int level = 0; level <= 255; level += 3) {
        luma_key_tables_build(5, level);
        const luma_key_set &t = luma_key_tables[5];
        for (int g = 1; g < 768; ++g) {
            ASSERT_LE(t.offsets1[g - 1], t.offsets1[g]) << level << " " << g;
            ASSERT_LE(t.weights3[3 * g - 3], t.weights3[3 * g]) << level << " " << g;
        }
        // The ends are pinned because a constant table would also pass the monotone checks.
        ASSERT_EQ(t.offsets1[0], 0);
        ASSERT_EQ(t.offsets1[767], 0x7F00);
    }
}

TEST(luma_key_tables, a_set_out_of_range_changes_nothing_and_levels_are_held_to_a_byte)
{
    luma_key_tables_build(4, 0);
    // 2304 is 768 groups of three lanes.
    const std::vector<int32_t> before(luma_key_tables[4].weights3, luma_key_tables[4].weights3 + 2304);
    luma_key_tables_build(7, 10);
    luma_key_tables_build(-1, 10);
    EXPECT_EQ(std::vector<int32_t>(luma_key_tables[4].weights3, luma_key_tables[4].weights3 + 2304), before);
    luma_key_tables_build(4, 900); // as 255
    EXPECT_EQ(group(4, 256).weight, 0);
    EXPECT_EQ(group(4, 257).weight, 255);
    luma_key_tables_build(4, -20); // as 0
    EXPECT_EQ(group(4, 384).offset, 0x3F00);
}

// The key sum S = B + G + R of a pixel picks group 2 p + S / 3.
TEST(pix_blend_luma_key, moves_every_byte_by_the_weight_of_the_source_brightness)
{
    fake_mixer mixer(5, 3);
    luma_key_tables_build(0, 0);
    // p = 128: a source of S = 90 reads group 286 (j = 30, weight 29); S = 0 at p = 255
    // reads group 510 (weight 253); S = 765 at p = 0 reads group 255 (weight 0). Results are
    // d + floor((s - d) * w / 256): 200 towards 30 at 29 gives 200 - 20.
    struct blend_case {
        // The position p given to the blend, not the key level, which was fixed at 0 when the set
        // was built.
        int32_t level;
        uint32_t src, dst, expected;
    };
    // The floor goes towards minus infinity: in the second case blue 100 moves towards 0 at weight
    // 253, 100 + floor(-98.8) = 1, where truncation would give 2. Alpha moves like the colours,
    // there from 7 to 7 + 245 = 252.
    const blend_case cases[] = {
        {128, bgra(30, 30, 30, 0), bgra(200, 100, 30, 255), bgra(180, 92, 30, 226)},
        {255, bgra(0, 0, 0, 255), bgra(100, 0, 255, 7), bgra(1, 0, 2, 252)},
        {0, bgra(255, 255, 255, 255), bgra(1, 2, 3, 4), bgra(1, 2, 3, 4)},
    };
    for (const blend_case &c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<uint32_t> dst(15, c.dst), src(15, c.src);
        // A count of -1 means the whole render size, here 5 x 3, so both vectors need 15 pixels.
        pix_blend_luma_key(0, dst.data(), src.data(), c.level, -1);
        EXPECT_EQ(dst, std::vector<uint32_t>(15, c.expected));
    }
}

TEST(pix_blend_luma_key, takes_an_explicit_count_one_pixel_a_step)
{
    fake_mixer mixer(8, 2);
    luma_key_tables_build(1, 0);
    // Unlike -1, a count of 0 blends nothing. 5 and 7 leave one and three pixels after a group of
    // four.
    for (int32_t n : {0, 1, 5, 7}) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> dst(16, 0), src(16, bgra(255, 255, 255, 255));
        pix_blend_luma_key(1, dst.data(), src.data(), 255, n);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(dst[i], i < n ? bgra(254, 254, 254, 254) : 0u) << i; // floor(255 * 255 / 256)
    }
    std::vector<uint32_t> dst(16, 0), src(16, bgra(255, 255, 255, 255));
    pix_blend_luma_key(7, dst.data(), src.data(), 255, -1); // no such set
    EXPECT_EQ(dst, std::vector<uint32_t>(16, 0));
}

class luma_key_routines : public ::testing::Test {
protected:
    // Declared before dst and src, because members are initialised in order and both frames come
    // from the mixer, which owns them.
    fake_mixer mixer{6, 5};
    uint32_t *dst = mixer.new_frame();
    uint32_t *src = mixer.new_frame();
};

TEST_F(luma_key_routines, copy_above_and_below_at_the_extreme_levels)
{
    // Sources: black, a dark grey, a light grey, white.
    const uint32_t sources[4] = {bgra(0, 0, 0, 9), bgra(1, 0, 0, 9), bgra(254, 255, 255, 9), bgra(255, 255, 255, 9)};
    struct copy_case {
        void (*routine)(uint32_t *, const uint32_t *, int32_t);
        int32_t level;
        bool copied[4];
    };
    // The threshold is T = 765 - 3 level and both comparisons are strict, so a sum equal to T is
    // copied by neither routine. The sources have sums 0, 1, 764 and 765.
    const copy_case cases[] = {
        {luma_key_copy_above, 0, {false, false, false, false}},  // T = 765
        {luma_key_copy_above, 255, {false, true, true, true}},   // T = 0: all but pure black
        {luma_key_copy_above, 1, {false, false, true, true}},    // T = 762
        {luma_key_copy_below, 0, {true, true, true, false}},     // all but pure white
        {luma_key_copy_below, 255, {false, false, false, false}},
        {luma_key_copy_below, 254, {true, true, false, false}},  // T = 3
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.level);
        for (int k = 0; k < 4; ++k) {
            mixer.fill(src, sources[k]);
            mixer.fill(dst, 0x12345678);
            c.routine(dst, src, c.level);
            // Pixel 29 is the last of the 6 x 5 frame and lies after the last whole group of four,
            // so an unfinished tail fails here.
            EXPECT_EQ(dst[29], c.copied[k] ? sources[k] : 0x12345678u) << "source " << k;
        }
    }
    EXPECT_TRUE(mixer.spare_rows_intact());
}

TEST_F(luma_key_routines, the_outline_leaves_the_first_and_last_rows_and_their_neighbour_pixels)
{
    mixer.fill(src, bgra(255, 255, 255, 0));
    luma_key_outline(dst, src, 1, 0x00ABCDEF);
    const int w = mixer.w, h = mixer.h;
    // For 6 x 5 the marked range is 7 to 22. It is one run of indices, so the side columns of the
    // middle rows are marked too, except pixels 6 and 23.
    for (int i = 0; i < w * h; ++i)
        EXPECT_EQ(dst[i], i >= w + 1 && i <= (h - 1) * w - 2 ? 0x00ABCDEFu : 0u) << i;
    EXPECT_TRUE(mixer.spare_rows_intact());
}

TEST_F(luma_key_routines, the_outline_marks_the_four_neighbours_of_a_bright_pixel_only)
{
    mixer.at(src, 2, 2) = bgra(255, 255, 200, 0); // S = 710 > T(20) = 705
    mixer.at(src, 4, 1) = bgra(255, 255, 195, 0); // S = 705: not above
    luma_key_outline(dst, src, 20, 7);
    std::vector<std::pair<int32_t, int32_t>> marked;
    for (int y = 0; y < mixer.h; ++y)
        for (int x = 0; x < mixer.w; ++x)
            if (mixer.at(dst, x, y))
                marked.emplace_back(x, y);
    // Listed in scan order. The bright pixel itself stays unmarked, since none of its own
    // neighbours is above the threshold.
    EXPECT_EQ(marked, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {1, 2}, {3, 2}, {2, 3}}));
}

// The routines against the rule written out pixel by pixel, on random frames whose sizes
// leave every remainder of pixels after whole groups of four.
TEST(luma_key_routine_rules, hold_on_every_pixel_of_frames_of_any_size)
{
    std::mt19937 rng(11);
    // At 4 x 2 the outline's range runs from 5 to 2 and is empty, so that frame must come through
    // unchanged.
    for (const auto &size : {std::pair{7, 5}, {9, 4}, {5, 3}, {4, 2}, {13, 6}}) {
        // Named copies, not a structured binding: the lambdas below capture them.
        const int w = size.first, h = size.second;
        fake_mixer mixer(w, h);
        uint32_t *src = mixer.new_frame();
        uint32_t *dst = mixer.new_frame();
        for (int32_t level : {0, 1, 90, 128, 200, 254, 255}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " level " << level);
            // Pixels of every brightness, some at the threshold itself.
            const int32_t t = 765 - 3 * level;
            for (int i = 0; i < w * h; ++i) {
                const int32_t sum = rng() % 3 == 0 ? std::clamp(t, 0, 765) : int32_t(rng() % 766);
                // Splits the sum over the channels, blue first: 600 becomes 255, 255 and 90. A sum
                // of at most 765 keeps red within a byte.
                const int32_t b = std::min(sum, 255), g = std::min(sum - b, 255), r = sum - b - g;
                src[i] = bgra(b, g, r, rng() & 0xFF);
            }
            // Kept apart from dst so that the three routines start from the same pixels and
            // untouched ones can be recognised.
            const std::vector<uint32_t> before = [&] {
                std::vector<uint32_t> v(w * h);
                for (auto &x : v)
                    x = rng();
                return v;
            }();
            auto sum_of = [&](int i) { return byte_of(src[i], 0) + byte_of(src[i], 1) + byte_of(src[i], 2); };
            for (int k = 0; k < 3; ++k) {
                std::copy(before.begin(), before.end(), dst);
                if (k == 0)
                    luma_key_copy_above(dst, src, level);
                else if (k == 1)
                    luma_key_copy_below(dst, src, level);
                else
                    luma_key_outline(dst, src, level, 0x00C0FFEE);
                for (int i = 0; i < w * h; ++i) {
                    uint32_t expected = before[i];
                    if (k == 0 && sum_of(i) > t)
                        expected = src[i];
                    if (k == 1 && sum_of(i) < t)
                        expected = src[i];
                    // The range test comes first and keeps the neighbours i - w and i + w inside
                    // the frame.
                    if (k == 2 && i >= w + 1 && i <= (h - 1) * w - 2 &&
                        (sum_of(i - 1) > t || sum_of(i + 1) > t || sum_of(i - w) > t || sum_of(i + w) > t))
                        expected = 0x00C0FFEE;
                    ASSERT_EQ(dst[i], expected) << "routine " << k << " pixel " << i;
                }
            }
        }
        EXPECT_TRUE(mixer.spare_rows_intact());
    }
}

// shade: r = offset / 256 from the set's triple table at 6 level + S; B, G, R through row
// 127 - r of the built-in blend table (floor(v * (127 - r) / 127)); alpha stays.
TEST_F(luma_key_routines, shade_darkens_where_the_key_is_bright)
{
    luma_key_tables_build(2, 0);
    struct shade_case {
        int32_t level;
        uint32_t key, expected;
    };
    // The first case reads index 6 * 128 + 384 = 1152, which is group 384. Row 64 then gives
    // floor(199 * 64 / 127) = 100 and floor(99 * 64 / 127) = 49.
    const shade_case cases[] = {
        {128, bgra(128, 128, 128, 0), bgra(100, 49, 0, 77)}, // S = 384: group 384, r = 63, row 64
        {0, bgra(255, 255, 255, 0), bgra(199, 99, 1, 77)},   // group 255: r = 0, row 127
        {255, bgra(0, 0, 0, 0), bgra(1, 0, 0, 77)},          // group 510: r = 126, row 1
    };
    const uint32_t original = bgra(199, 99, 1, 77);
    for (const shade_case &c : cases) {
        SCOPED_TRACE(c.level);
        // Shading works in place, so dst is refilled for each case or the darkening would add up.
        mixer.fill(dst, original);
        mixer.fill(src, c.key);
        luma_key_shade(2, dst, src, c.level);
        EXPECT_EQ(dst[17], c.expected);
    }
}

} // namespace
