// picwave's scan against its steps drawn one after another, each segment of picture 2 and then
// of picture 1 through img_draw_alpha (clipped, the table looked up as it stands).
#include "tests/sources/picwave/picwave_fixture.h"

#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"
#include "sources/kit/picture_choice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using PicwaveSteps = PicwaveTest;

// The frame that drawing every step of the scan in turn over start gives, and the wave entries
// of the rows (waves, height of them) that the steps leave.
std::vector<uint32_t> drawn_step_by_step(const picwave_state &st, std::vector<uint32_t> frame, uint32_t row_of_deck,
                                         int32_t t, int32_t height, std::vector<int32_t> &waves)
{
    waves.assign(static_cast<size_t>(height), 0);
    picture p1{}, p2{};
    if (!source_choice_select(row_of_deck, st.pic1, picwave_pictures, p1) ||
        !source_choice_select(row_of_deck, st.pic2, picwave_pictures, p2))
        return frame;
    const int32_t w1 = p1.width, q = std::max(0, p2.height - height) / 4, h5 = st.v5 / 2;
    const bool repeats = h5 < 1 || source_rem(st.v2, st.v4) == 0;
    const int32_t a9 = source_trunc(st.v9 * source_sine(t, st.v6));
    int64_t x = 0, y = 0, o1 = 0, o2 = 0;
    int32_t prev = 0;
    while (y < height) {
        int32_t step = source_trunc(h5 + h5 * source_sine(t - o1, st.v4));
        if (step < 1 && repeats)
            step = 1;
        x += step;
        if (x >= w1) {
            y += x / w1;
            x %= w1;
        }
        if (y < height) {
            const auto row = static_cast<int32_t>(y), col = static_cast<int32_t>(x);
            const int32_t alpha = picwave_alpha(st, t, row), dx = col - prev + 1;
            waves[static_cast<size_t>(row)] = (prev + waves[static_cast<size_t>(row)] + a9) >> 1;
            const int32_t sy =
                source_trunc(row + 2.0 * q + (source_sine(t - o1, st.v7) + source_sine(t - o2, st.v8)) * q);
            if (dx > 0) {
                img_draw_alpha(frame.data(), prev + a9, row, dx, 1, &p2, prev, sy, st.pic2 >= 0, 0,
                               static_cast<uint8_t>(alpha));
                img_draw_alpha(frame.data(), prev + a9, row, dx, 1, &p1, prev, sy, st.pic1 >= 0, 0,
                               static_cast<uint8_t>(255 - alpha));
            }
            prev = std::max(0, col - 20);
        }
        o1 += st.v2;
        o2 += st.v3;
    }
    return frame;
}

// Pixels of every alpha, opaque and clear runs among them, different in each picture.
uint32_t mixed(int32_t x, int32_t y, uint32_t seed)
{
    const uint32_t v = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^ seed;
    const uint32_t a = x % 9 < 3 ? 0xFF000000u : x % 9 == 4 ? 0u : v * 2654435761u & 0xFF000000u;
    return a | (v & 0x00FFFFFFu);
}

// Largest steps from 0 (every step made 1) over 21 and 22 (segments that no longer overlap the
// one before) to 44; picture 1 wider than the frame and shorter, picture 2 narrower and with
// room below the frame, both registered, both deck frames or one of each; the sideways shift
// past either edge of the frame; with and without the kept frame, over two renders; either
// picture at alpha 0, with the built-in table and another. Rows of small steps are walked in
// blocks of 16 or 8 pixels where the processor has the lanes (each width in turn, and none):
// one source row for the whole row (picture 3, opaque on its left, as picture 1; decks) or
// one a segment (picture 2 or 3 as picture 2, with room below the frame, also at large steps,
// where a row's first segment reaches back over the row's start), and a column that some
// 50000 steps of 0 cover.
TEST_F(PicwaveSteps, TheScanDrawsWhatItsStepsDrawInTurn)
{
    world.add("one.tga", "browser", 60, 3, [](int32_t x, int32_t y) { return mixed(x, y, 0x5A5A5Au); });
    world.add("two.tga", "browser", 40, 12, [](int32_t x, int32_t y) { return mixed(x, y, 0xC3C3C3u); });
    world.add("three.tga", "browser", 56, 9, [](int32_t x, int32_t y) {
        return x < 30 ? 0xFF000000u | mixed(x, y, 0x3C3C3Cu) : mixed(x, y, 0x3C3C3Cu);
    });
    start();
    for (int deck_no : {2, 3})
        for (int32_t i = 0; i < W * H; ++i)
            world.deck_frame(deck_no)[i] = mixed(i % W, i / W, 0x1234u * static_cast<uint32_t>(deck_no));
    // Picture 1, respectively picture 2, at alpha 0 (cros 255; cros 0 where the swing and the
    // ripple of row 0 are at their lowest), which leaves the frame as it is only under the
    // built-in table; and row 0 at alphas about the last that leaves it as it is (cros set so).
    struct {
        int32_t v5, pic1, pic2, t, cros;
        uint8_t keep_bg;
        bool changed_table;
        int32_t row0_alpha = -1;
        int32_t v2 = 5, v4 = 4000;
        int32_t v9 = 30; // the shift: v9 pixels right at t 1000, left at t 3000
    } cases[] = {
        {2, 2, 1, 1000, 128, 0, false},   {1, 2, 2, 3000, 128, 1, false},   {2, 2, -3, 1000, 128, 0, false},
        {2, -3, -4, 3000, 128, 0, false}, {0, -4, 2, 1000, 128, 1, false},  {8, 1, 2, 1000, 128, 0, false},
        {2, 2, 0, 1000, 255, 0, false},   {2, -3, 2, 3000, 0, 0, false, 3}, {2, 2, -4, 1000, 0, 0, false, 253},
        {2, -4, -3, 1000, 0, 0, false, 254}, {2, 2, 0, 99999, 128, 0, false, -1, 1, 100000},
        {0, 0, 1, 1000, 128, 0, false},   {1, 0, 1, 1000, 128, 0, false},  {2, 0, 1, 1000, 128, 0, false},
        {2, 0, 1, 3000, 128, 1, false},   {8, 0, 1, 1000, 128, 0, false},  {8, 0, 1, 3000, 128, 0, false},
        {8, -3, -4, 1000, 128, 0, false}, {8, 0, -3, 3000, 128, 1, false}, {8, -4, 1, 1000, 128, 1, false},
        {21, 0, 1, 1000, 128, 0, false},  {22, 0, 1, 3000, 128, 0, false}, {22, -3, -4, 3000, 128, 1, false},
        {44, 1, 0, 1000, 128, 0, false},  {44, 0, 1, 1000, 128, 0, false}, {30, -3, 1, 3000, 128, 1, false},
        {8, 0, 1, 1000, 255, 0, false},  {8, 0, -3, 1000, 255, 0, true},
        {8, 0, 1, 3000, 255, 0, true},    {8, -4, 1, 75, 0, 0, false},     {8, 0, 1, 75, 0, 0, true},
        {8, 0, 1, 1000, 0, 0, false, 2},  {8, 0, 1, 1000, 0, 0, false, 3}, {8, -3, -4, 1000, 0, 0, false, 3},
        {8, 0, 1, 1000, 0, 0, false, 252}, {8, 0, 1, 1000, 0, 0, false, 253}, {8, -3, -4, 1000, 0, 0, false, 252},
        // A shift of W - 1 either way: only source column 0 lands on the frame (its last
        // column), and only picture 1 (the wider) reaches the frame's first columns.
        {2, 2, 1, 1000, 64, 0, false, -1, 5, 4000, W - 1}, {2, 2, 1, 3000, 64, 0, false, -1, 5, 4000, W - 1},
    };
    for (const auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2})
    for (const auto &c : cases) {
        vector_lanes::set_widest_lanes(lanes);
        coltab_fill_default();
        if (c.changed_table) // every row different, row 0 no longer all 0
            for (int r = 0; r < 384; ++r)
                for (int x = 0; x < 256; ++x)
                    coltab[r][x] = static_cast<uint8_t>(r * x + 1);
        inst() = {};
        picwave_defaults(inst());
        picwave_state &s = inst();
        s.pic1 = c.pic1;
        s.pic2 = c.pic2;
        s.v5 = c.v5;
        s.v2 = c.v2;
        s.v4 = c.v4;
        s.v6 = 4000;
        s.v9 = c.v9;
        s.keep_bg = c.keep_bg;
        s.cros = c.cros;
        if (c.cros == 0)
            s.v1 = 4; // at t 75 the swing at its trough (e1 0), row 0's ripple at its own
        if (c.row0_alpha >= 0)
            s.cros = c.row0_alpha - picwave_alpha(s, c.t, 0);
        std::fill(source_bg_frame(1), source_bg_frame(1) + W * H, 0x00406080u);
        deck.fill(fill);
        for (int32_t render = 0; render < 2; ++render) {
            const int32_t t = c.t + 37 * render;
            env.set_clock(t);
            const uint32_t *before = c.keep_bg ? source_bg_frame(1) : deck.frame();
            const std::vector<uint32_t> start(before, before + W * H);
            std::vector<int32_t> waves;
            const std::vector<uint32_t> want = drawn_step_by_step(s, start, deck.row(), t, H, waves);
            ASSERT_NE(want, start) << "v5 " << c.v5 << ", t " << t << ", v9 " << c.v9; // drawn at all
            deck.render();
            ASSERT_EQ(std::vector<int32_t>(inst().wave, inst().wave + H), waves) << "v5 " << c.v5 << ", t " << t;
            for (int32_t i = 0; i < W * H; ++i)
                ASSERT_EQ(deck.frame()[i], want[i])
                    << "lanes " << int(lanes) << ", v5 " << c.v5 << ", t " << c.t << ", pictures " << c.pic1 << " and " << c.pic2 << ", t " << t << ", keep_bg "
                    << int(c.keep_bg) << ", cros " << s.cros << (c.changed_table ? ", changed table" : "") << ", pixel "
                    << i % W << "," << i / W;
        }
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
    coltab_fill_default();
}

} // namespace
