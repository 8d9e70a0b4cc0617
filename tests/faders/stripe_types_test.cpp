#include "tests/faders/fake_mixer.h"

#include "core/input.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr uint32_t a_pixel = 0xAAAAAAAAu, b_pixel = 0xBBBBBBBBu;
constexpr uint32_t line_pixel = 0x00123456u; // outline R 0x12, G 0x34, B 0x56, alpha 0

// A fake mixer of w x h with input A all a_pixel and input B all b_pixel, and letters for
// what each row or column of the work frame shows: A, B, L (the outline colour) or ? (mixed).
class stripe_frames {
public:
    stripe_frames(int32_t w, int32_t h) : m(w, h)
    {
        m.outline_rgb[0] = 0x12;
        m.outline_rgb[1] = 0x34;
        m.outline_rgb[2] = 0x56;
    }

    fake_mixer m;

    void render(const char *type, int32_t p, const char *param = "", int32_t outline = 0)
    {
        m.fill(work_frame, a_pixel);
        m.fill(m.b, b_pixel);
        m.outline = outline;
        m.fetches.clear();
        m.render(type, p, 1, param);
    }

    std::string rows() const { return kinds(m.h, m.w, [&](int32_t r, int32_t k) { return m.at(work_frame, k, r); }); }
    std::string columns() const { return kinds(m.w, m.h, [&](int32_t c, int32_t k) { return m.at(work_frame, c, k); }); }

private:
    template <typename Pixel>
    static std::string kinds(int32_t lines, int32_t length, Pixel pixel)
    {
        std::string out;
        for (int32_t l = 0; l < lines; ++l) {
            char kind = letter(pixel(l, 0));
            for (int32_t k = 1; k < length; ++k)
                if (letter(pixel(l, k)) != kind)
                    kind = '?';
            out += kind;
        }
        return out;
    }
    static char letter(uint32_t p) { return p == a_pixel ? 'A' : p == b_pixel ? 'B' : p == line_pixel ? 'L' : '?'; }
};

const char *const copying_types[] = {"stripe", "fatstripe", "1hstripe", "1vstripe", "hstripes", "vstripes", "movebox", "offset"};

TEST(stripe_fader_types, start_writes_the_empty_parameter_and_the_ends_fetch_one_input)
{
    stripe_frames f(8, 6);
    for (const char *type : copying_types) {
        SCOPED_TRACE(type);
        EXPECT_EQ(f.m.send(type, fader_start, "16"), "");
        EXPECT_EQ(f.m.send(type, fader_stop, "16"), "16");
        f.render(type, 0, "4", 1);
        EXPECT_EQ(f.m.fetches, "A");
        EXPECT_EQ(f.rows(), "AAAAAA");
        f.render(type, 255, "4", 1);
        EXPECT_EQ(f.m.fetches, "B");
        EXPECT_EQ(f.rows(), "BBBBBB");
        f.render(type, 100);
        EXPECT_EQ(f.m.fetches, "AB");
    }
}

// Each band of l rows shows B when its draw r mod 256 is at most p; one draw per band.
TEST(stripe_fader_types, stripe_cuts_bands_of_the_parameter_height)
{
    struct band_case {
        const char *param;
        int32_t h, l;
    };
    const band_case cases[] = {{"", 12, 1}, {"0", 12, 1}, {"-3", 12, 1}, {"3", 12, 3},
                               {"5", 12, 5}, {"16", 480, 16}, {"100", 12, 100}};
    for (const band_case &c : cases) {
        SCOPED_TRACE(std::string("'") + c.param + "' on " + std::to_string(c.h) + " rows");
        stripe_frames f(2, c.h);
        for (int32_t p : {1, 128, 254}) {
            sys_srand(77);
            reference_rand ref{77};
            f.render("stripe", p, c.param);
            std::string expected;
            int bands = 0;
            for (int32_t m = 0; m < c.h; m += c.l, ++bands) {
                const char kind = ref.next() % 256 <= p ? 'B' : 'A';
                for (int32_t r = m; r < m + c.l && r < c.h; ++r)
                    expected += kind;
            }
            EXPECT_EQ(f.rows(), expected) << "p " << p;
            EXPECT_EQ(sys_rand(), ref.next()) << "one draw for each of the " << bands << " bands";
        }
    }
}

// Seed 9 draws 68, 7, 255, 126, ...: at p 128 bands 0, 1 and 3 of 3 rows are drawn, band 2
// not. Lines at row -1 (clipped) and 3, then 6 (band 1 overwrote row 3); band 3 after an
// undrawn band: lines at 8 and 12 (clipped). Bands of one row draw no outline.
TEST(stripe_fader_types, stripe_outlines_each_run_of_drawn_bands_when_bands_are_higher_than_a_row)
{
    struct outline_case {
        const char *param;
        int32_t outline;
        const char *rows;
    };
    const outline_case cases[] = {{"3", 1, "BBBBBBLALBBB"}, {"3", 0, "BBBBBBAAABBB"}, {"1", 1, "BBABBBBBBBAB"}};
    stripe_frames f(4, 12);
    for (const outline_case &c : cases) {
        SCOPED_TRACE(std::string(c.param) + (c.outline ? " with outline" : ""));
        sys_srand(9);
        f.render("stripe", 128, c.param, c.outline);
        EXPECT_EQ(f.rows(), c.rows);
    }
    EXPECT_TRUE(f.m.spare_rows_intact());
}

TEST(stripe_fader_types, stripe_keys_set_the_band_height)
{
    stripe_frames f(4, 12); // h - 1 = 11
    struct key_case {
        char key;
        const char *before, *after;
    };
    const key_case cases[] = {
        {'Z', "16", "1"},  {'X', "", "2"},     {'C', "1", "4"},    {'V', "1", "8"},   {'B', "1", "16"},
        {'N', "1", "32"},  {'M', "1", "48"},   {'L', "5", "6"},    {'L', "", "1"},    {'L', "abc", "1"},
        {'L', "10", "11"}, {'L', "11", "11"},  {'L', "48", "11"},  {'L', "-4", "-3"}, {'Q', "5", "5"},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " on '" + c.before + "'");
        const input_block key = key_press(c.key);
        EXPECT_EQ(f.m.send("stripe", fader_edit, c.before, &key), c.after);
    }
    input_block mouse = {};
    mouse.kind = 3;
    mouse.input_key = 'Z';
    EXPECT_EQ(f.m.send("stripe", fader_edit, "5", &mouse), "5");
    // The edit on a taller frame: 48 becomes 49.
    stripe_frames tall(4, 480);
    const input_block key = key_press('L');
    EXPECT_EQ(tall.m.send("stripe", fader_edit, "48", &key), "49");
}

TEST(stripe_fader_types, fatstripe_draws_bands_of_eight_rows_and_never_the_rows_after_them)
{
    stripe_frames f(3, 100); // 12 bands, rows 96..99 after them
    sys_srand(3);
    reference_rand ref{3};
    f.render("fatstripe", 254, "", 1);
    std::string expected;
    for (int band = 0; band < 12; ++band)
        expected += std::string(8, ref.next() % 256 <= 254 ? 'B' : 'A');
    expected += "AAAA";
    EXPECT_EQ(f.rows(), expected);
    EXPECT_EQ(sys_rand(), ref.next());

    // A band shows B with chance (p + 1) / 256: also when its draw equals p. Seed 9 draws
    // 68, 7, 255 and 126 (mod 256) for the four bands of a 35-row frame; at p 68 the first two
    // show B.
    stripe_frames four(3, 35);
    sys_srand(9);
    four.render("fatstripe", 68, "", 1);
    EXPECT_EQ(four.rows(), std::string(16, 'B') + std::string(16, 'A') + "AAA");
}

// The draws of a seed, worked out from the generator's rule: 480 rows at 128 make a band of
// 240 rows, seed 1 draws 41 (mod 239); 10 columns at 100 a band of 3, seed 1 draws 5 (mod 6);
// 10 rows or columns at 128 make 4 for the random bands, seed 2 draws the bands (start 5,
// size 2), (3, 1) and (2, 1), each band's lines right after its copy.
TEST(stripe_fader_types, single_and_random_bands_of_rows_or_columns)
{
    struct band_case {
        const char *type;
        int32_t w, h;
        uint32_t seed;
        int32_t p, outline;
        bool columns;
        std::string expected;
    };
    const band_case cases[] = {
        {"1hstripe", 2, 480, 1, 128, 1, false, std::string(40, 'A') + "L" + std::string(240, 'B') + "L" + std::string(198, 'A')},
        {"1vstripe", 10, 3, 1, 100, 1, true, "AAAALBBBLA"},
        {"1vstripe", 10, 3, 1, 100, 0, true, "AAAAABBBAA"},
        {"hstripes", 3, 10, 2, 128, 1, false, "ALBLLBBLAA"},
        {"hstripes", 3, 10, 2, 128, 0, false, "AABBABBAAA"},
        {"vstripes", 10, 3, 2, 128, 1, true, "ALBLLBBLAA"},
        {"vstripes", 10, 3, 2, 128, 0, true, "AABBABBAAA"},
    };
    for (const band_case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.outline ? " with outline" : ""));
        stripe_frames f(c.w, c.h);
        sys_srand(c.seed);
        f.render(c.type, c.p, "", c.outline);
        EXPECT_EQ(c.columns ? f.columns() : f.rows(), c.expected);
    }
}

// Frames of one row or one column leave the random ranges without a place to draw from; the
// types then start at 0 and never divide by zero or write outside the frame.
TEST(stripe_fader_types, random_ranges_hold_on_frames_of_a_single_row_or_column)
{
    struct size_case {
        int32_t w, h;
    };
    for (const size_case &s : {size_case{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 2}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        stripe_frames f(s.w, s.h);
        for (const char *type : {"stripe", "fatstripe", "1hstripe", "1vstripe", "hstripes", "vstripes", "movebox"})
            for (int32_t p = 1; p < 255; ++p) {
                f.render(type, p, "2", 1);
                for (uint32_t pixel : f.m.pixels(work_frame))
                    ASSERT_TRUE(pixel == a_pixel || pixel == b_pixel || pixel == line_pixel) << type << " at " << p;
            }
        EXPECT_TRUE(f.m.spare_rows_intact());
    }
}

// The box spans p (w - 1) / 255 and p (h - 1) / 255 pixels each side of the mouse, cut to
// the frame; the outline lies one pixel outside it.
TEST(stripe_fader_types, movebox_copies_a_box_around_the_mouse)
{
    stripe_frames f(640, 480);
    input_state.mouse_x = 0;
    input_state.mouse_y = 0;
    f.render("movebox", 128, "", 1);
    auto at = [&](int32_t x, int32_t y) { return f.m.at(work_frame, x, y); };
    EXPECT_EQ(at(0, 0), b_pixel);
    EXPECT_EQ(at(320, 240), b_pixel);
    EXPECT_EQ(at(321, 0), line_pixel);
    EXPECT_EQ(at(321, 241), line_pixel);
    EXPECT_EQ(at(0, 241), line_pixel);
    EXPECT_EQ(at(322, 10), a_pixel);
    EXPECT_EQ(at(10, 242), a_pixel);
    EXPECT_EQ(at(639, 479), a_pixel);
    f.render("movebox", 255, "", 1);
    EXPECT_EQ(f.m.fetches, "B");
    EXPECT_EQ(f.rows(), std::string(480, 'B'));
    input_state = {};
}

TEST(stripe_fader_types, movebox_holds_a_mouse_outside_the_frame_to_the_frame)
{
    stripe_frames f(16, 12); // at p 64: 3 columns and 2 rows each side
    struct mouse_case {
        int32_t x, y;
        const char *rows, *columns;
    };
    const mouse_case cases[] = {
        {-50, 700, "AAAAAAAAA???", "????AAAAAAAAAAAA"},    // held to (0, 11): x 0..3, y 9..11
        {1000, -5, "???AAAAAAAAA", "AAAAAAAAAAAA????"},    // held to (15, 0): x 12..15, y 0..2
        {8, 6, "AAAA?????AAA", "AAAAA???????AAAA"},        // inside: x 5..11, y 4..8
    };
    for (const mouse_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        input_state.mouse_x = c.x;
        input_state.mouse_y = c.y;
        f.render("movebox", 64);
        EXPECT_EQ(f.rows(), c.rows);
        EXPECT_EQ(f.columns(), c.columns);
    }
    input_state = {};
    EXPECT_TRUE(f.m.spare_rows_intact());
}

} // namespace
