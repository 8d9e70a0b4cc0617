// The copper bar renderer: thickness, opacity, colours, positions, erase and shading.
// Expected values are worked out by hand (or with Python's math.sin for the sines).
#include "gfx/line.h"
#include "gfx/tables.h"
#include "sources/copper/copper.h"
#include "sources/kit/kit.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class CopperBars : public ::testing::Test {
protected:
    source_env env{64, 48};
    copper_state st{};
    std::vector<uint32_t> frame = std::vector<uint32_t>(64 * 49, 0);

    void SetUp() override
    {
        coltab_fill_default();
        copper_defaults(st);
    }
    void pass(int orientation, int32_t x = 0, int32_t y = 0, int32_t w = 64, int32_t h = 48)
    {
        copper_render_bars(frame.data(), st, x, y, w, h, orientation, st.erase, st.shade, st.shade_size);
    }
    uint32_t at(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * 64 + x]; }
};

TEST_F(CopperBars, TheDefaultsAtTimeZero)
{
    env.set_clock(0);
    draw_recorder rec(false);
    pass(copper_horizontal);
    const auto lines = rec.of(draw_call::line_coltab);
    // Five bars of 2 x 16 lines: half = trunc(32 + 8 sin 0) >> 1.
    ASSERT_EQ(lines.size(), 160u);
    // Bar i's centre row trunc(24 + 8 S(500 i, 5000)) and colour trunc(144 + 16 S(-500 i, P)).
    const struct {
        int32_t pos;
        uint8_t r, g, b;
    } bars[5] = {{24, 144, 144, 144}, {28, 134, 136, 137}, {31, 128, 130, 131}, {31, 128, 128, 128}, {28, 134, 130, 128}};
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 32; ++k) {
            const draw_call &c = lines[static_cast<size_t>(i * 32 + k)];
            // A = 127 (alfa 128 held to the blend's range): (k A) div 16 rising, then falling.
            const int32_t row = k < 16 ? bars[i].pos - 16 + k : bars[i].pos + k - 16;
            const int32_t alpha = k < 16 ? k * 127 / 16 : 127 - (k - 16) * 127 / 16;
            ASSERT_EQ(c.y0, row) << i << " " << k;
            ASSERT_EQ(c.y1, row) << i << " " << k;
            ASSERT_EQ(c.x0, 0);
            ASSERT_EQ(c.x1, 63);
            ASSERT_EQ(c.alpha, alpha) << i << " " << k;
            ASSERT_EQ(c.rgb[0], bars[i].r) << i;
            ASSERT_EQ(c.rgb[1], bars[i].g) << i;
            ASSERT_EQ(c.rgb[2], bars[i].b) << i;
        }
    }
    EXPECT_EQ(lines[0].alpha, 0);    // the first line of the leading half
    EXPECT_EQ(lines[16].alpha, 127); // the centre line
    EXPECT_EQ(lines[31].alpha, 8);
}

TEST_F(CopperBars, ALaterTimeMovesThicknessColoursAndPositions)
{
    // t = 1000: half = trunc(32 + 8 x 0.5878) >> 1 = 18, so the swing is 24 - 18 = 6; bar 3
    // lags 1500 ms behind, a negative remainder, and takes the colour bar 1 had at t = 0.
    env.set_clock(1000);
    draw_recorder rec(false);
    pass(copper_horizontal);
    const auto lines = rec.of(draw_call::line_coltab);
    ASSERT_EQ(lines.size(), 5u * 36);
    const struct {
        int32_t pos;
        uint8_t r, g, b;
    } bars[5] = {{29, 159, 157, 156}, {29, 153, 151, 150}, {27, 144, 144, 144}, {24, 134, 136, 137}, {20, 128, 130, 131}};
    for (int i = 0; i < 5; ++i) {
        const draw_call &first = lines[static_cast<size_t>(i * 36)];
        const draw_call &centre = lines[static_cast<size_t>(i * 36 + 18)];
        EXPECT_EQ(first.y0, bars[i].pos - 18) << i;
        EXPECT_EQ(centre.y0, bars[i].pos) << i;
        EXPECT_EQ(centre.alpha, 127);
        EXPECT_EQ(centre.rgb[0], bars[i].r) << i;
        EXPECT_EQ(centre.rgb[1], bars[i].g) << i;
        EXPECT_EQ(centre.rgb[2], bars[i].b) << i;
    }
}

TEST_F(CopperBars, OpacitySwingsAndIsHeldToTheBlendsRange)
{
    struct {
        int32_t alfa, amp, t;
        int32_t centre_alpha;
    } cases[] = {
        {128, 0, 0, 127},   // the default
        {20, 50, 1000, 70}, // 20 + 25 + 25 x sin(pi / 2)
        {20, 50, 3000, 20}, // 20 + 25 - 25
        {20, 51, 1000, 70}, // the amplitude is halved first
        {0, 300, 1000, 127},
        {60, 0, 0, 60},
    };
    for (const auto &c : cases) {
        st.alfa = c.alfa;
        st.alfa_amp = c.amp;
        st.alfa_time = 4000;
        st.bar_cnt = 1;
        st.amp2 = 0;
        env.set_clock(c.t);
        draw_recorder rec(false);
        pass(copper_horizontal);
        const auto lines = rec.of(draw_call::line_coltab);
        ASSERT_EQ(lines.size(), 32u);
        EXPECT_EQ(lines[16].alpha, c.centre_alpha) << c.alfa << " " << c.amp << " " << c.t;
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
        size_t lines;
    } cases[] = {
        {"no bars", 0, 32, 8, 10000, 0, 0},
        {"negative count", -3, 32, 8, 10000, 0, 0},
        {"thickness 1: half 0", 5, 1, 0, 10000, 0, 0},
        {"thickness below 0: half -4", 5, 0, 8, 4000, 3000, 0},
        {"thickness 2", 1, 2, 0, 10000, 0, 2},
    };
    for (const auto &c : cases) {
        st.bar_cnt = c.bar_cnt;
        st.bar_size = c.bar_size;
        st.amp2 = c.amp2;
        st.time2 = c.time2;
        env.set_clock(c.t);
        std::fill(frame.begin(), frame.end(), 0xAAAAAAAAu);
        draw_recorder rec(false);
        pass(copper_horizontal, 10, 5, 20, 8);
        EXPECT_EQ(rec.calls().size(), c.lines) << c.what;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool inside = x >= 10 && x < 30 && y >= 5 && y < 13;
                ASSERT_EQ(at(x, y), inside ? 0u : 0xAAAAAAAAu) << c.what << " " << x << "," << y;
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
    // bar_cnt may reach 20000 through a state line; the table holds 32 colours.
    st.bar_cnt = 20000;
    st.bar_size = 2;
    st.amp2 = 0;
    st.col_rm = 100;
    env.set_clock(0);
    draw_recorder rec(false);
    pass(copper_horizontal);
    const auto lines = rec.of(draw_call::line_coltab);
    ASSERT_EQ(lines.size(), 64u);
    // Bar 31's red: trunc(144 + 16 S(-3100, 5000)) = trunc(144 + 16 x 0.6845) = 154.
    EXPECT_EQ(lines[63].rgb[0], 154);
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
        std::vector<uint32_t> wide(256 * 49, 0);
        draw_recorder rec(false);
        copper_render_bars(wide.data(), st, c.x, 0, c.w, 48, copper_horizontal, 1, 1, st.shade_size);
        // The 65 segments of the centre line (row 24, opacity 127): lead-in, middle, lead-out.
        struct segment {
            int32_t x0, x1, alpha;
        };
        std::vector<segment> all;
        for (int j = 0; j < 32; ++j)
            all.push_back({c.x + j * c.step, c.x + (j + 1) * c.step - 1, (j * 127) >> 5});
        all.push_back({c.x + 32 * c.step, c.x + c.w - 32 * c.step - 1, 127});
        const int32_t e0 = c.x + c.w - 32 * c.step;
        for (int j = 0; j < 32; ++j)
            all.push_back({e0 + j * c.step, e0 + (j + 1) * c.step - 1, ((31 - j) * 127) >> 5});
        // A segment wholly left of column 0 or right of column 255 would blend nothing and is
        // not handed to the line primitive; the others are, in their order.
        std::vector<segment> reaching;
        for (const segment &s : all)
            if (std::max(s.x0, s.x1) >= 0 && std::min(s.x0, s.x1) < 256)
                reaching.push_back(s);
        const auto lines = rec.of(draw_call::line_coltab);
        ASSERT_EQ(lines.size(), 2 * reaching.size()) << c.shade_size;
        const draw_call *centre = &lines[reaching.size()];
        for (size_t j = 0; j < reaching.size(); ++j) {
            EXPECT_EQ(centre[j].x0, reaching[j].x0) << c.shade_size << " segment " << j;
            EXPECT_EQ(centre[j].x1, reaching[j].x1) << c.shade_size << " segment " << j;
            EXPECT_EQ(centre[j].alpha, reaching[j].alpha) << c.shade_size << " segment " << j;
            EXPECT_EQ(centre[j].y0, 24);
        }
    }
    // Step 0: every lead-in segment is the two pixels x - 1 and x, blended 32 times, and
    // the middle covers the whole span (from the case above: x 0, width 64).
    std::vector<uint32_t> wide(256 * 49, 0);
    st.shade_size = 16;
    coltab_fill_default();
    copper_render_bars(wide.data(), st, 5, 0, 40, 48, copper_horizontal, 1, 1, st.shade_size);
    EXPECT_NE(wide[24 * 256 + 4], 0u); // x - 1, outside the span, is drawn on
    EXPECT_EQ(wide[24 * 256 + 3], 0u);
}

TEST_F(CopperBars, VerticalBarsAreColumnsAcrossTheRectanglesRows)
{
    st.bar_cnt = 1;
    st.bar_size = 4;
    st.amp2 = 0;
    env.set_clock(0);
    draw_recorder rec(false);
    pass(copper_vertical, 8, 4, 40, 30);
    const auto lines = rec.of(draw_call::line_coltab);
    ASSERT_EQ(lines.size(), 4u);
    // centre 8 + 20 = 28, half 2: columns 26, 27, 28, 29 from row 4 to row 33.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[static_cast<size_t>(k)].x0, 26 + k);
        EXPECT_EQ(lines[static_cast<size_t>(k)].x1, 26 + k);
        EXPECT_EQ(lines[static_cast<size_t>(k)].y0, 4);
        EXPECT_EQ(lines[static_cast<size_t>(k)].y1, 33);
    }
    EXPECT_EQ(lines[1].alpha, 63); // (1 x 127) div 2
    EXPECT_EQ(lines[3].alpha, 64); // 127 - 63
}

TEST_F(CopperBars, BarsNoThickerThanTheRectangleStayInsideItsRows)
{
    // half up to h >> 1: every line within rows y .. y + 2 (h >> 1) - 1, whatever the time.
    st.bar_cnt = 8;
    st.bar_size = 20;
    st.amp2 = 2; // half 9..11, h >> 1 = 11
    st.time1 = 3000;
    st.mul1 = 700;
    for (int32_t t = 0; t < 12000; t += 137) {
        env.set_clock(t);
        draw_recorder rec(false);
        pass(copper_horizontal, 3, 7, 50, 23);
        for (const draw_call &c : rec.calls()) {
            ASSERT_GE(c.y0, 7) << t;
            ASSERT_LE(c.y0, 7 + 2 * 11 - 1) << t;
        }
    }
    // A thicker bar swings the other way and reaches outside.
    st.bar_size = 40;
    st.amp2 = 0;
    env.set_clock(750); // S(750, 3000) = 1
    draw_recorder rec(false);
    pass(copper_horizontal, 3, 7, 50, 23);
    // centre 18, swing 11 - 20 = -9: bar 0 at row 9, its lines from row -11 to row 28, of
    // which those above row 0 are left out: they would blend nothing.
    const auto calls = rec.calls();
    ASSERT_GE(calls.size(), 29u);
    EXPECT_EQ(calls[0].y0, 0);
    EXPECT_EQ(calls[0].alpha, 11 * 127 / 20); // the leading half's line k = 11
    EXPECT_EQ(calls[9].y0, 9);
    EXPECT_EQ(calls[9].alpha, 127);
    EXPECT_EQ(calls[28].y0, 28);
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
    // frame: what reaches the frame is blended exactly as if every line had been drawn.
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
            copper_render_bars(got.data(), st, c.x, c.y, c.w, c.h, orientation, 0, c.shade, c.shade_size);
            ASSERT_EQ(got, want) << c.what << " orientation " << orientation;
        }
    }
}

} // namespace
