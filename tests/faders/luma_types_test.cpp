#include "tests/faders/fake_mixer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const char *const luma_types[] = {"lumakey", "lumashade", "lumacut", "lumacutinv"};

class luma_fader_types : public ::testing::Test {
protected:
    fake_mixer mixer{6, 5};

    // Renders one pixel pair (A's x, B's y) over the whole frame and returns A's pixel.
    uint32_t render_pair(const char *type, int p, uint32_t x, uint32_t y, const char *param = "luma", uint8_t slot = 1)
    {
        mixer.fill(work_frame, x);
        mixer.fill(mixer.b, y);
        mixer.fetches.clear();
        mixer.render(type, p, slot, param);
        return mixer.at(work_frame, 3, 2);
    }
};

TEST_F(luma_fader_types, start_writes_luma)
{
    for (const char *type : luma_types) {
        SCOPED_TRACE(type);
        EXPECT_EQ(mixer.send(type, fader_start, ""), "luma");
        EXPECT_EQ(mixer.send(type, fader_stop, "rgb"), "rgb");
    }
}

TEST_F(luma_fader_types, the_ends_fetch_one_input)
{
    for (const char *type : luma_types)
        for (const char *param : {"luma", "rgb", ""}) {
            SCOPED_TRACE(std::string(type) + " " + param);
            EXPECT_EQ(render_pair(type, 0, 1, 2, param), 1u);
            EXPECT_EQ(mixer.fetches, "A");
            EXPECT_EQ(render_pair(type, 255, 1, 2, param), 2u);
            EXPECT_EQ(mixer.fetches, "B");
        }
}

TEST_F(luma_fader_types, any_other_parameter_fetches_nothing_and_leaves_the_work_frame)
{
    struct param_case {
        const char *type;
        const char *param;
    };
    const param_case cases[] = {{"lumakey", "LUMA"}, {"lumakey", "lumacut"}, {"lumashade", "Rgb"},
                                {"lumacut", "luma "}, {"lumacutinv", "lumacut"}, {"lumacutinv", "x"}};
    for (const param_case &c : cases)
        for (int p : {0, 100, 255}) {
            SCOPED_TRACE(std::string(c.type) + " '" + c.param + "' at " + std::to_string(p));
            EXPECT_EQ(render_pair(c.type, p, 0x11111111, 0x99999999, c.param), 0x11111111u);
            EXPECT_EQ(mixer.fetches, "");
        }
    // "lumacut" names luma mode for the lumacut type alone.
    render_pair("lumacut", 100, 0, bgra(255, 255, 255, 1), "lumacut");
    EXPECT_EQ(mixer.fetches, "AB");
}

// lumakey in luma mode: set 4 + slot rebuilt at the key level, weight at 6 p + S of B.
TEST_F(luma_fader_types, lumakey_blends_by_the_brightness_of_b_at_the_key_level)
{
    struct key_case {
        int32_t key_level, p;
        uint8_t slot;
        uint32_t a, b, expected;
    };
    const key_case cases[] = {
        // Level 0, p 128, S 90: group 286, weight 29: 200 - 20, 100 - 8, alpha 255 - 29.
        {0, 128, 1, bgra(200, 100, 30, 255), bgra(30, 30, 30, 0), bgra(180, 92, 30, 226)},
        // Level 127 narrows the band to groups 383 (weight 0) and 384 (weight 127); B of
        // S = 384 reads group 2p + 128.
        {127, 128, 2, bgra(0, 0, 0, 0), bgra(128, 128, 128, 128), bgra(63, 63, 63, 63)},     // group 384
        {127, 127, 1, bgra(0, 0, 0, 0), bgra(128, 128, 128, 128), bgra(0, 0, 0, 0)},         // group 382
        {127, 129, 1, bgra(0, 0, 0, 0), bgra(128, 128, 128, 128), bgra(127, 127, 127, 127)}, // group 386: 255
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.key_level << " p " << c.p);
        mixer.key_level = c.key_level;
        EXPECT_EQ(render_pair("lumakey", c.p, c.a, c.b, "luma", c.slot), c.expected);
        EXPECT_EQ(mixer.fetches, "AB");
        EXPECT_EQ(luma_key_tables[4 + c.slot].offsets1[384], 0x3F00); // rebuilt at the key level
    }
}

TEST_F(luma_fader_types, lumakey_in_rgb_mode_keys_each_channel_by_itself)
{
    mixer.key_level = 0;
    // p 128 reads group 256 + B's channel. Blue 30: j = 30, r = 30 * 127 / 256 = 14, so
    // 200 * 113 / 127 + 30 * 14 / 127 = 177 + 3. Green 255: r = 126, 200 / 127 + 255 * 126 / 127
    // = 1 + 252. Red 0: r = 0, A's 200. A's alpha stays.
    EXPECT_EQ(render_pair("lumakey", 128, bgra(200, 200, 200, 9), bgra(30, 255, 0, 250), "rgb"),
              bgra(180, 253, 200, 9));
}

// lumashade never draws B's colours: A darkens where B is bright.
TEST_F(luma_fader_types, lumashade_darkens_a_by_the_brightness_of_b)
{
    mixer.key_level = 0;
    // luma: p 128, S of B 384 reads group 384, r = 63: A through row 64.
    EXPECT_EQ(render_pair("lumashade", 128, bgra(199, 99, 1, 77), bgra(128, 128, 128, 0), "luma"),
              bgra(100, 49, 0, 77));
    // rgb: channel by channel, B 0 -> group 256 (r 0), 255 -> group 511 (r 126), 128 -> 384 (r 63).
    EXPECT_EQ(render_pair("lumashade", 128, bgra(199, 199, 199, 77), bgra(0, 255, 128, 0), "rgb"),
              bgra(199, 1, 100, 77));
}

TEST_F(luma_fader_types, lumacut_and_lumacutinv_let_the_brightest_or_darkest_through_first)
{
    struct cut_case {
        const char *type;
        int p;
        uint32_t b;
        bool passes;
    };
    const cut_case cases[] = {
        {"lumacut", 1, bgra(255, 255, 253, 0), true},     // S 763
        {"lumacut", 1, bgra(255, 255, 252, 0), false},    // S 762
        {"lumacut", 254, bgra(1, 1, 2, 0), true},         // S 4 > T 3
        {"lumacut", 254, bgra(1, 1, 1, 0), false},        // S 3
        {"lumacutinv", 1, bgra(2, 0, 0, 0), true},        // S 2
        {"lumacutinv", 1, bgra(3, 0, 0, 0), false},       // S 3
        {"lumacutinv", 200, bgra(255, 255, 89, 0), true}, // S 599 < 600
        {"lumacutinv", 200, bgra(255, 255, 90, 0), false},
    };
    for (const cut_case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " p " << c.p << " B " << std::hex << c.b);
        EXPECT_EQ(render_pair(c.type, c.p, 0x01020304, c.b), c.passes ? c.b : 0x01020304u);
    }
}

TEST_F(luma_fader_types, rgb_cuts_copy_each_channel_past_the_threshold_alone)
{
    // lumacut at p 200: threshold 55; lumacutinv at p 200: threshold 200. A's alpha stays.
    EXPECT_EQ(render_pair("lumacut", 200, bgra(10, 20, 30, 40), bgra(56, 55, 200, 99), "rgb"), bgra(56, 20, 200, 40));
    EXPECT_EQ(render_pair("lumacutinv", 200, bgra(10, 20, 30, 40), bgra(199, 200, 0, 99), "rgb"), bgra(199, 20, 0, 40));
}

// The rgb cuts against their rule written out byte by byte, with the outline, on random
// frames whose sizes leave every remainder of pixels after whole groups of four.
TEST(luma_cut_rules, rgb_cuts_hold_on_every_byte_of_frames_of_any_size)
{
    std::mt19937 rng(5);
    for (auto [w, h] : {std::pair{7, 5}, {9, 4}, {5, 3}, {13, 6}}) {
        fake_mixer mixer(w, h);
        mixer.outline = 1;
        mixer.outline_rgb[0] = 0x12;
        mixer.outline_rgb[1] = 0x34;
        mixer.outline_rgb[2] = 0x56;
        for (const char *type : {"lumacut", "lumacutinv"})
            for (int32_t p : {1, 77, 128, 254}) {
                SCOPED_TRACE(::testing::Message() << type << " " << w << "x" << h << " p " << p);
                const bool above = std::string(type) == "lumacut";
                const int t = above ? 255 - p : p;
                std::vector<uint32_t> a(w * h);
                for (int i = 0; i < w * h; ++i) {
                    a[i] = rng();
                    work_frame[i] = a[i];
                    // Channels near the threshold, some exactly at it.
                    uint32_t b = rng() & 0xFF000000u;
                    for (int c = 0; c < 3; ++c)
                        b |= uint32_t(rng() % 4 == 0 ? t : (t + int(rng() % 21) - 10) & 0xFF) << (8 * c);
                    mixer.b[i] = b;
                }
                mixer.render(type, p, 1, "rgb");
                const uint32_t colour = 0x00123456;
                for (int i = 0; i < w * h; ++i)
                    for (int c = 0; c < 4; ++c) {
                        auto passes = [&](int j) {
                            const int v = byte_of(mixer.b[j], c);
                            return c < 3 && (above ? v > t : v < t);
                        };
                        int expected = byte_of(a[i], c);
                        if (i >= w + 1 && i <= (h - 1) * w - 2 && (passes(i - 1) || passes(i + 1) || passes(i - w) || passes(i + w)))
                            expected = byte_of(colour, c);
                        if (passes(i))
                            expected = byte_of(mixer.b[i], c);
                        ASSERT_EQ(byte_of(work_frame[i], c), expected) << "pixel " << i << " byte " << c;
                    }
            }
        EXPECT_TRUE(mixer.spare_rows_intact());
    }
}

TEST_F(luma_fader_types, the_outlines_ring_what_is_let_through)
{
    mixer.outline = 1;
    mixer.outline_rgb[0] = 0xAA; // R
    mixer.outline_rgb[1] = 0xBB; // G
    mixer.outline_rgb[2] = 0xCC; // B
    const uint32_t colour = 0x00AABBCC;
    const uint32_t a = bgra(1, 1, 1, 1);
    struct ring_case {
        const char *type;
        const char *param;
        uint32_t inside, outside;
        uint32_t expected_ring;
    };
    const ring_case cases[] = {
        {"lumacut", "luma", bgra(255, 255, 255, 7), bgra(0, 0, 0, 0), colour},
        {"lumacutinv", "luma", bgra(0, 0, 0, 7), bgra(255, 255, 255, 0), colour},
        // rgb: only the green channel of B passes (255 > 155 at p 100), so the ring takes
        // the outline's green and keeps A's blue, red and alpha.
        {"lumacut", "rgb", bgra(0, 255, 0, 7), bgra(0, 0, 0, 0), bgra(1, 0xBB, 1, 1)},
        {"lumacutinv", "rgb", bgra(255, 0, 255, 7), bgra(255, 255, 255, 0), bgra(1, 0xBB, 1, 1)},
    };
    for (const ring_case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.param);
        mixer.fill(work_frame, a);
        mixer.fill(mixer.b, c.outside);
        mixer.at(mixer.b, 2, 2) = c.inside;
        mixer.render(c.type, 100, 1, c.param);
        for (int y = 0; y < mixer.h; ++y)
            for (int x = 0; x < mixer.w; ++x) {
                const bool centre = x == 2 && y == 2;
                const bool ring = (x == 2 && (y == 1 || y == 3)) || (y == 2 && (x == 1 || x == 3));
                const uint32_t passed = std::string(c.param) == "rgb"
                                            ? bgra(1, byte_of(c.inside, 1), 1, 1)
                                            : c.inside;
                EXPECT_EQ(mixer.at(work_frame, x, y), centre ? passed : ring ? c.expected_ring : a) << x << "," << y;
            }
    }
    EXPECT_TRUE(mixer.spare_rows_intact());
}

TEST_F(luma_fader_types, edit_keys_set_the_key_level_and_the_mode)
{
    struct key_case {
        char key;
        int32_t level;     // -1: unchanged
        const char *param; // the parameter afterwards, from "luma"
    };
    const key_case cases[] = {{'A', 0, "luma"},   {'S', 16, "luma"}, {'D', 32, "luma"}, {'F', 48, "luma"},
                              {'G', 64, "luma"},  {'H', 80, "luma"}, {'J', 96, "luma"}, {'K', 112, "luma"},
                              {'L', 127, "luma"}, {'X', -1, "rgb"},  {'Z', -1, "luma"}, {'Q', -1, "luma"}};
    for (const char *type : luma_types) {
        const bool level_keys = std::string(type) == "lumakey" || std::string(type) == "lumashade";
        for (const key_case &c : cases) {
            SCOPED_TRACE(std::string(type) + " " + c.key);
            mixer.key_level = 55;
            const input_block press = key_press(c.key);
            EXPECT_EQ(mixer.send(type, fader_edit, c.key == 'Z' ? "rgb" : "luma", &press), c.param);
            EXPECT_EQ(mixer.key_level, level_keys && c.level >= 0 ? c.level : 55);
        }
        // Only a key press counts.
        input_block release = key_press('X');
        release.kind = 1;
        EXPECT_EQ(mixer.send(type, fader_edit, "luma", &release), "luma");
        EXPECT_EQ(mixer.send(type, fader_edit, "luma", nullptr), "luma");
    }
}

} // namespace
