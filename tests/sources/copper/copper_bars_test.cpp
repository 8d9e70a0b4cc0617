// The copper bar renderer: thickness, opacity, colours, positions, erase and shading.
// Expected values are worked out by hand (or with Python's math.sin for the sines).
#include "gfx/line.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "sources/copper/copper.h"
#include "sources/kit/kit.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// One line handed to the line primitive: its end points, colour R, G, B and weight.
struct bar_line {
    int32_t x0, y0, x1, y1;
    uint8_t r, g, b;
    int32_t k;
};

// A frame of width x (height + 1) pixels, each different, in every byte.
std::vector<uint32_t> noise_frame(int32_t width, int32_t height)
{
    std::vector<uint32_t> frame(static_cast<size_t>(width) * (height + 1));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i * 2654435761u);
    return frame;
}

// What drawing the lines in their order with line_coltab makes of frame.
std::vector<uint32_t> drawn(std::vector<uint32_t> frame, const std::vector<bar_line> &lines)
{
    for (const bar_line &l : lines) {
        const uint8_t rgb[3] = {l.r, l.g, l.b};
        line_coltab(frame.data(), l.x0, l.y0, l.x1, l.y1, rgb, static_cast<uint8_t>(l.k));
    }
    return frame;
}

class CopperBars : public ::testing::Test {
protected:
    source_env env{64, 48};
    copper_state st{};
    std::vector<uint32_t> frame = std::vector<uint32_t>(64 * 49, 0);
    copper_pass_work work; // kept from pass to pass, as a deck row keeps its own

    void SetUp() override
    {
        coltab_fill_default();
        copper_defaults(st);
    }
    void pass(int orientation, int32_t x = 0, int32_t y = 0, int32_t w = 64, int32_t h = 48)
    {
        copper_render_bars(frame.data(), st, x, y, w, h, orientation, st.erase, st.shade, st.shade_size, work);
    }
    uint32_t at(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * 64 + x]; }
    // A pass without erase over a frame of noise blends exactly as the lines would, in order.
    void expect_lines(const std::vector<bar_line> &lines, int orientation, int32_t x = 0, int32_t y = 0,
                      int32_t w = 64, int32_t h = 48)
    {
        st.erase = 0;
        frame = noise_frame(64, 48);
        const std::vector<uint32_t> want = drawn(frame, lines);
        pass(orientation, x, y, w, h);
        EXPECT_EQ(frame, want);
    }
};

TEST_F(CopperBars, TheDefaultsAtTimeZero)
{
    env.set_clock(0);
    // Five bars of 2 x 16 lines: half = trunc(32 + 8 sin 0) >> 1.
    // Bar i's centre row trunc(24 + 8 S(500 i, 5000)) and colour trunc(144 + 16 S(-500 i, P)).
    const struct {
        int32_t pos;
        uint8_t r, g, b;
    } bars[5] = {{24, 144, 144, 144}, {28, 134, 136, 137}, {31, 128, 130, 131}, {31, 128, 128, 128}, {28, 134, 130, 128}};
    std::vector<bar_line> lines;
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 32; ++k) {
            // A = 127 (alfa 128 held to the blend's range): (k A) div 16 rising, then falling:
            // 0 on the first line of the leading half, 127 on the centre line.
            const int32_t row = k < 16 ? bars[i].pos - 16 + k : bars[i].pos + k - 16;
            const int32_t alpha = k < 16 ? k * 127 / 16 : 127 - (k - 16) * 127 / 16;
            lines.push_back({0, row, 63, row, bars[i].r, bars[i].g, bars[i].b, alpha});
        }
    }
    expect_lines(lines, copper_horizontal);
}

TEST_F(CopperBars, ALaterTimeMovesThicknessColoursAndPositions)
{
    // t = 1000: half = trunc(32 + 8 x 0.5878) >> 1 = 18, so the swing is 24 - 18 = 6; bar 3
    // lags 1500 ms behind, a negative remainder, and takes the colour bar 1 had at t = 0.
    env.set_clock(1000);
    const struct {
        int32_t pos;
        uint8_t r, g, b;
    } bars[5] = {{29, 159, 157, 156}, {29, 153, 151, 150}, {27, 144, 144, 144}, {24, 134, 136, 137}, {20, 128, 130, 131}};
    std::vector<bar_line> lines;
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 36; ++k) {
            const int32_t row = bars[i].pos - 18 + k;
            const int32_t alpha = k < 18 ? k * 127 / 18 : 127 - (k - 18) * 127 / 18;
            lines.push_back({0, row, 63, row, bars[i].r, bars[i].g, bars[i].b, alpha});
        }
    expect_lines(lines, copper_horizontal);
}

TEST_F(CopperBars, OpacitySwingsAndIsHeldToTheBlendsRange)
{
    // One bar held at the centre row 24 (a swing period of 0 gives the sine 0), grey 128, on
    // black: its centre line's pixels become 128 x A / 127, rounded down.
    struct {
        int32_t alfa, amp, t;
        uint32_t centre_grey;
    } cases[] = {
        {128, 0, 0, 128},  // the default: A = 127
        {20, 50, 1000, 70}, // 20 + 25 + 25 x sin(pi / 2)
        {20, 50, 3000, 20}, // 20 + 25 - 25
        {20, 51, 1000, 70}, // the amplitude is halved first
        {0, 300, 1000, 128}, // held to 127
        {60, 0, 0, 60},
    };
    for (const auto &c : cases) {
        st.alfa = c.alfa;
        st.alfa_amp = c.amp;
        st.alfa_time = 4000;
        st.bar_cnt = 1;
        st.amp2 = 0;
        st.time1 = 0;
        st.col_ra = st.col_ga = st.col_ba = 0;
        env.set_clock(c.t);
        std::fill(frame.begin(), frame.end(), 0u);
        pass(copper_horizontal);
        EXPECT_EQ(at(30, 24), c.centre_grey * 0x010101u) << c.alfa << " " << c.amp << " " << c.t;
    }
}

TEST_F(CopperBars, ACentreLineAtFullWeightShowsTheBarsColour)
{
    // One bar two lines thick: the leading line at weight 0 keeps the erased black, the
    // centre line at 127 takes the colour exactly (coltab row 127 is the identity, row 0 is 0).
    st.bar_cnt = 1;
    st.bar_size = 2;
    st.amp2 = 0;
    std::fill(frame.begin(), frame.end(), 0xFFFFFFFFu);
    env.set_clock(0);
    pass(copper_horizontal);
    for (int32_t x = 0; x < 64; ++x) {
        ASSERT_EQ(at(x, 23), 0u) << x;
        ASSERT_EQ(at(x, 24), 0x00909090u) << x; // 144; the erase left the alpha byte 0
        ASSERT_EQ(at(x, 25), 0u) << x;
    }
    EXPECT_EQ(frame[64 * 48], 0xFFFFFFFFu); // the spare row is not the frame's
}

TEST_F(CopperBars, ErasingHappensWithoutBarsAndDrawingWithoutErase)
{
    struct {
        const char *what;
        int32_t bar_cnt, bar_size, amp2, time2;
        int32_t t;
        bool draws;
    } cases[] = {
        {"no bars", 0, 32, 8, 10000, 0, false},
        {"negative count", -3, 32, 8, 10000, 0, false},
        {"thickness 1: half 0", 5, 1, 0, 10000, 0, false},
        {"thickness below 0: half -4", 5, 0, 8, 4000, 3000, false},
        {"thickness 2", 1, 2, 0, 10000, 0, true},
    };
    for (const auto &c : cases) {
        st.bar_cnt = c.bar_cnt;
        st.bar_size = c.bar_size;
        st.amp2 = c.amp2;
        st.time2 = c.time2;
        env.set_clock(c.t);
        std::fill(frame.begin(), frame.end(), 0xAAAAAAAAu);
        pass(copper_horizontal, 10, 5, 20, 8);
        // The one bar two lines thick: row 8 at weight 0 keeps the erased black, its centre
        // row 9 (5 + 8 / 2) takes bar 0's grey 144 across the rectangle.
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool inside = x >= 10 && x < 30 && y >= 5 && y < 13;
                const uint32_t want = !inside ? 0xAAAAAAAAu : c.draws && y == 9 ? 0x00909090u : 0u;
                ASSERT_EQ(at(x, y), want) << c.what << " " << x << "," << y;
            }
    }
    st.erase = 0;
    st.bar_cnt = 0;
    std::fill(frame.begin(), frame.end(), 0xAAAAAAAAu);
    pass(copper_horizontal, 10, 5, 20, 8);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return p == 0xAAAAAAAAu; }));
}

TEST_F(CopperBars, AStateLineCountIsHeldToTheColourTable)
{
    // bar_cnt may reach 20000 through a state line; the table holds 32 colours. Every bar sits
    // on row 24 (a swing period of 0) and its centre line there takes its colour whole, so the
    // row shows the last bar drawn.
    st.bar_cnt = 20000;
    st.bar_size = 2;
    st.amp2 = 0;
    st.time1 = 0;
    st.col_rm = 100;
    env.set_clock(0);
    pass(copper_horizontal);
    // Bar 31's red: trunc(144 + 16 S(-3100, 5000)) = trunc(144 + 16 x 0.6845) = 154 (bar 32's
    // would be trunc(144 + 16 x 0.7705) = 156).
    EXPECT_EQ((at(30, 24) >> 16) & 0xFF, 154u);
}

TEST_F(CopperBars, ShadedLinesFadeInSixtyFiveSegments)
{
    st.bar_cnt = 1;
    st.bar_size = 2;
    st.amp2 = 0;
    st.shade = 1;
    env.set_clock(0);
    struct {
        int32_t shade_size, x, w;
        int32_t step;
    } cases[] = {{64, 0, 64, 2}, {64, 3, 200, 2}, {256, 0, 64, 8}, {31, 5, 40, 0}, {0, 0, 64, 0}, {2000, 100, 50, 62}};
    for (const auto &c : cases) {
        st.shade_size = c.shade_size;
        env.resize(256, 48);
        // The bar's two lines, row 23 at weight 0 and its centre row 24 at 127, each in 65
        // segments: lead-in, middle, lead-out, in grey 144 (bar 0 at time 0).
        std::vector<bar_line> lines;
        for (const auto &[row, a] : {std::pair{23, 0}, std::pair{24, 127}}) {
            for (int j = 0; j < 32; ++j)
                lines.push_back({c.x + j * c.step, row, c.x + (j + 1) * c.step - 1, row, 144, 144, 144, (j * a) >> 5});
            lines.push_back({c.x + 32 * c.step, row, c.x + c.w - 32 * c.step - 1, row, 144, 144, 144, a});
            const int32_t e0 = c.x + c.w - 32 * c.step;
            for (int j = 0; j < 32; ++j)
                lines.push_back({e0 + j * c.step, row, e0 + (j + 1) * c.step - 1, row, 144, 144, 144,
                                 ((31 - j) * a) >> 5});
        }
        std::vector<uint32_t> wide = noise_frame(256, 48);
        const std::vector<uint32_t> want = drawn(wide, lines);
        copper_render_bars(wide.data(), st, c.x, 0, c.w, 48, copper_horizontal, 0, 1, st.shade_size, work);
        EXPECT_EQ(wide, want) << c.shade_size;
    }
    // Step 0: every lead-in segment is the two pixels x - 1 and x, blended 32 times, and
    // the middle covers the whole span (from the case above: x 0, width 64).
    std::vector<uint32_t> wide(256 * 49, 0);
    st.shade_size = 16;
    coltab_fill_default();
    copper_render_bars(wide.data(), st, 5, 0, 40, 48, copper_horizontal, 1, 1, st.shade_size, work);
    EXPECT_NE(wide[24 * 256 + 4], 0u); // x - 1, outside the span, is drawn on
    EXPECT_EQ(wide[24 * 256 + 3], 0u);
}

TEST_F(CopperBars, VerticalBarsAreColumnsAcrossTheRectanglesRows)
{
    st.bar_cnt = 1;
    st.bar_size = 4;
    st.amp2 = 0;
    env.set_clock(0);
    // centre 8 + 20 = 28, half 2: columns 26, 27, 28, 29 from row 4 to row 33, at 0,
    // (1 x 127) div 2 = 63, 127 and 127 - 63, in grey 144.
    expect_lines({{26, 4, 26, 33, 144, 144, 144, 0},
                  {27, 4, 27, 33, 144, 144, 144, 63},
                  {28, 4, 28, 33, 144, 144, 144, 127},
                  {29, 4, 29, 33, 144, 144, 144, 64}},
                 copper_vertical, 8, 4, 40, 30);
}

TEST_F(CopperBars, BarsNoThickerThanTheRectangleStayInsideItsRows)
{
    // half up to h >> 1: every line within rows y .. y + 2 (h >> 1) - 1, whatever the time.
    st.bar_cnt = 8;
    st.bar_size = 20;
    st.amp2 = 2; // half 9..11, h >> 1 = 11
    st.time1 = 3000;
    st.mul1 = 700;
    st.erase = 0;
    for (int32_t t = 0; t < 12000; t += 137) {
        env.set_clock(t);
        frame = noise_frame(64, 48);
        const std::vector<uint32_t> before = frame;
        pass(copper_horizontal, 3, 7, 50, 23);
        for (size_t i = 0; i < frame.size(); ++i) {
            const auto row = static_cast<int32_t>(i / 64);
            if (row < 7 || row > 7 + 2 * 11 - 1) {
                ASSERT_EQ(frame[i], before[i]) << t << " row " << row;
            }
        }
    }
    // A thicker bar swings the other way and reaches outside: centre 18, swing 11 - 20 = -9,
    // so at S(750, 3000) = 1 bar 0 stands at row 9, its lines from row -11 to row 28, of which
    // rows 0 .. 28 lie in the frame, at (k x 127) div 20 for k = 11 .. 19, then falling.
    st.bar_cnt = 1;
    st.bar_size = 40;
    st.amp2 = 0;
    st.col_ra = st.col_ga = st.col_ba = 0;
    env.set_clock(750);
    std::vector<bar_line> lines;
    for (int32_t k = 11; k < 40; ++k)
        lines.push_back({3, k - 11, 52, k - 11, 128, 128, 128, k < 20 ? k * 127 / 20 : 127 - (k - 20) * 127 / 20});
    expect_lines(lines, copper_horizontal, 3, 7, 50, 23);
}

// What a pass should draw, worked out the plain way: every line of every bar, flat or in its
// 65 segments, handed to the line primitive whether or not it reaches the frame.
void every_line_drawn(uint32_t *frame, const copper_state &st, int32_t x, int32_t y, int32_t w, int32_t h,
                      int orientation, int32_t t)
{
    const int32_t half = source_trunc(st.bar_size + st.amp2 * source_sine(t, st.time2)) >> 1;
    const int32_t a = std::clamp(
        source_trunc(st.alfa + st.alfa_amp / 2 + (st.alfa_amp / 2) * source_sine(t, st.alfa_time)), 0, 127);
    const bool vertical = orientation == copper_vertical;
    const int32_t centre = vertical ? x + (w >> 1) : y + (h >> 1);
    const int32_t swing = (vertical ? w >> 1 : h >> 1) - half;
    const int32_t s0 = vertical ? y : x, length = vertical ? h : w, step = st.shade_size >> 5;
    auto segment = [&](int32_t line, int32_t from, int32_t to, const uint8_t *rgb, int32_t k) {
        if (vertical)
            line_coltab(frame, line, from, line, to, rgb, static_cast<uint8_t>(k));
        else
            line_coltab(frame, from, line, to, line, rgb, static_cast<uint8_t>(k));
    };
    auto draw = [&](int32_t line, const uint8_t *rgb, int32_t k) {
        if (!st.shade) {
            segment(line, s0, s0 + length - 1, rgb, k);
            return;
        }
        for (int32_t j = 0; j < 32; ++j)
            segment(line, s0 + j * step, s0 + (j + 1) * step - 1, rgb, (j * k) >> 5);
        segment(line, s0 + 32 * step, s0 + length - 32 * step - 1, rgb, k);
        for (int32_t j = 0; j < 32; ++j)
            segment(line, s0 + length - 32 * step + j * step, s0 + length - 32 * step + (j + 1) * step - 1, rgb,
                    ((31 - j) * k) >> 5);
    };
    for (int32_t i = 0; i < std::min(st.bar_cnt, 32); ++i) {
        const uint8_t rgb[3] = {
            static_cast<uint8_t>(std::clamp(source_trunc(st.col_r + st.col_ra / 2 +
                                                         (st.col_ra / 2) * source_sine(t - i * st.col_rm, st.col_rs)),
                                            0, 255)),
            static_cast<uint8_t>(std::clamp(source_trunc(st.col_g + st.col_ga / 2 +
                                                         (st.col_ga / 2) * source_sine(t - i * st.col_gm, st.col_gs)),
                                            0, 255)),
            static_cast<uint8_t>(std::clamp(source_trunc(st.col_b + st.col_ba / 2 +
                                                         (st.col_ba / 2) * source_sine(t - i * st.col_bm, st.col_bs)),
                                            0, 255))};
        const int32_t pos = source_trunc(centre + swing * source_sine(t + int64_t{i} * st.mul1, st.time1));
        for (int32_t k = 0; k < half; ++k)
            draw(pos - half + k, rgb, static_cast<int32_t>(int64_t{k} * a / half));
        for (int32_t k = 0; k < half; ++k)
            draw(pos + k, rgb, a - static_cast<int32_t>(int64_t{k} * a / half));
    }
}

TEST_F(CopperBars, BarsFarThickerThanTheFrameDrawWhatEveryLineWouldDraw)
{
    // Bars thousands of lines thick with long shaded segments, most of them outside the
    // frame: what reaches the frame is blended exactly as if every line had been drawn, by
    // the 64-lane body that works out a rectangle's many pixel values at once and by the
    // narrower one.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    struct {
        const char *what;
        int32_t bar_size, shade_size, x, y, w, h;
        uint8_t shade;
    } cases[] = {
        {"thick, shaded, long steps", 3000, 20000, 5, 3, 50, 40, 1},
        {"thick, shaded, a rectangle in the last pixel", 4001, 20000, 63, 47, 1, 1, 1},
        {"thick, flat", 2500, 64, 0, 0, 64, 48, 0},
        {"thick, shaded, steps of 0", 999, 16, 10, 10, 30, 20, 1},
        {"a segment that starts on the frame's last line", 3000, 62 * 32, 1, 1, 60, 40, 1},
    };
    for (const auto most : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(most);
        for (const auto &c : cases) {
            for (int orientation : {copper_horizontal, copper_vertical}) {
                st.bar_cnt = 7;
                st.bar_size = c.bar_size;
                st.amp2 = 700;
                st.time1 = 900;
                st.mul1 = 130;
                st.shade_size = c.shade_size;
                st.shade = c.shade;
                const int32_t t = 1234;
                env.set_clock(t);
                std::vector<uint32_t> want(64 * 49), got(64 * 49);
                for (size_t i = 0; i < want.size(); ++i)
                    want[i] = got[i] = static_cast<uint32_t>(i * 2654435761u);
                every_line_drawn(want.data(), st, c.x, c.y, c.w, c.h, orientation, t);
                copper_render_bars(got.data(), st, c.x, c.y, c.w, c.h, orientation, 0, c.shade, c.shade_size, work);
                ASSERT_EQ(got, want) << c.what << " orientation " << orientation << " lanes " << static_cast<int>(most);
            }
        }
    }
}


TEST_F(CopperBars, ManyBarsOverEveryPixelDrawWhatEveryLineWouldUnderAnyBlendTable)
{
    // 32 bars thicker than the frame, every line under every bar: the last few bars' blends
    // bring every value of most pixels to one result. That holds only for blends that keep
    // the order of values; tables whose rows fall, or whose sums carry past 255, must still
    // give what drawing every line gives. Shade steps of 1 to 3 pixels cut the lines into
    // runs thin enough to be blended 16 lines at a time (by the widest body, under the
    // built-in table); thinner bars leave lines at both ends that no bar draws, and a
    // rectangle reaching past the frame brings 2-pixel steps into it. Steps of 28 pixels lay
    // a lead-in, the middle and a lead-out segment over every position; a rectangle far past
    // the frame brings in only the last two lead-in segments, 10 pixels each, and the middle:
    // there the widest body fills the lines whose blends reach one value, 16 at a time, and
    // leaves the others to be blended.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    struct {
        int32_t bar_size, shade_size, x, y, w, h;
    } settings[] = {{300, 900, 0, 0, 64, 48},
                    {300, 32, 0, 0, 64, 48},
                    {300, 100, 0, 0, 64, 48},
                    {20, 32, 0, 0, 64, 48},
                    {300, 64, -40, -40, 260, 260},
                    {300, 320, -300, -300, 700, 700}};
    struct {
        const char *what;
        void (*table)();
    } tables[] = {
        {"the built-in table", [] {}},
        {"rows that fall at 255 to where 0 goes",
         [] {
             for (int r = 0; r < 127; ++r)
                 coltab[r][255] = coltab[r][0];
         }},
        {"sums that carry past 255",
         [] {
             for (int r = 1; r < 127; ++r)
                 for (int v = 0; v < 256; ++v)
                     coltab[r][v] = static_cast<uint8_t>(std::min(255, coltab[r][v] + 24));
         }},
    };
    for (const auto most : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(most);
        for (const auto &table : tables) {
            coltab_fill_default();
            table.table();
            for (const auto &setting : settings) {
                for (int orientation : {copper_horizontal, copper_vertical}) {
                    for (uint8_t shade : {0, 1}) {
                        st.bar_cnt = 32;
                        st.bar_size = setting.bar_size;
                        st.amp2 = 40;
                        st.time1 = 2100;
                        st.mul1 = 170;
                        st.shade = shade;
                        st.shade_size = setting.shade_size;
                        st.col_r = 250; // a channel near the top, where sums carry soonest
                        const int32_t t = 4321;
                        env.set_clock(t);
                        std::vector<uint32_t> want = noise_frame(64, 48), got = want;
                        const auto &r = setting;
                        every_line_drawn(want.data(), st, r.x, r.y, r.w, r.h, orientation, t);
                        copper_render_bars(got.data(), st, r.x, r.y, r.w, r.h, orientation, 0, shade, st.shade_size, work);
                        ASSERT_EQ(got, want) << table.what << ", bar size " << setting.bar_size << ", shade size "
                                             << setting.shade_size << ", orientation " << orientation << ", shade "
                                             << int{shade} << ", lanes " << static_cast<int>(most);
                    }
                }
            }
        }
    }
    coltab_fill_default();
}

} // namespace
