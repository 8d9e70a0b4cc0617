// LENS/TWIRL, FLIP, MIRROR, MIRROR SMOOTH, ZOOM2X and ZOOM through the chain.
#include "core/input.h"
#include "posteffects/effects/geometric.h"
#include "posteffects/module_data.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- FLIP and MIRROR ----------------------------------------------------------------------

struct move_case {
    const char *what;
    uint8_t flip_hor, flip_ver, mirror_hor, mirror_ver;
    // The source position of output (x, y) in a w x h frame.
    int (*src_x)(int x, int w);
    int (*src_y)(int y, int h);
};

int same(int v, int) { return v; }
int turned(int v, int n) { return n - 1 - v; }
int mirrored(int v, int n) { return v < n - n / 2 ? v : n - 1 - v; }

TEST(Flip, AndMirrorMovePixelsOnOddAndEvenSizes)
{
    const move_case cases[] = {
        {"flip rows", 1, 0, 0, 0, turned, same},
        {"flip columns", 0, 1, 0, 0, same, turned},
        {"both flips turn the frame by half a turn", 1, 1, 0, 0, turned, turned},
        {"mirror rows: the right half shows the left, the middle column stays", 0, 0, 1, 0, mirrored, same},
        {"mirror columns", 0, 0, 0, 1, same, mirrored},
        {"both mirrors", 0, 0, 1, 1, mirrored, mirrored},
    };
    for (auto [w, h] : {std::pair{5, 3}, std::pair{6, 4}}) {
        effect_channel ch(w, h);
        for (const move_case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(w) + "x" + std::to_string(h));
            pfx_state &s = ch.state();
            s.flip_hor = c.flip_hor;
            s.flip_ver = c.flip_ver;
            s.mirror_hor = c.mirror_hor;
            s.mirror_ver = c.mirror_ver;
            ch.fill_positions();
            ch.run();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(ch.at(x, y), position_code(c.src_x(x, w), c.src_y(y, h))) << x << "," << y;
        }
    }
}

TEST(Flip, FadeModeCrossFadesTheResultTowardTheFrameItReceived)
{
    // Row pixels 0 and 200 (grey): flipped, each is cross-faded back toward the other.
    struct fade_case {
        uint8_t mode;
        int32_t level;
        int left, right; // the two pixels after the run
    };
    const fade_case cases[] = {
        {0, 128, 200, 0},
        // f = 128: 200 + (0 - 200) * 128 / 256 = 100 and 0 + 200 * 128 / 256 = 100
        {1, 128, 100, 100},
        // f = 64: 200 - 50 = 150, 0 + 50 = 50
        {1, 64, 150, 50},
        // f = 255 - 64 = 191: floor(200 - 200 * 191 / 256) = 50, floor(200 * 191 / 256) = 149
        {2, 64, 50, 149},
        // a mode no fade writes: the part runs unfaded
        {3, 64, 200, 0},
    };
    effect_channel ch(2, 1);
    for (const fade_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.level));
        pfx_state &s = ch.state();
        s.flip_hor = 1;
        s.flip_hor_fade_mode = c.mode;
        s.combo_fade_level = c.level;
        ch.fill([](int x, int) { return x == 0 ? grey(0) : grey(200); });
        ch.run();
        EXPECT_EQ(ch.at(0, 0) & 0xFFFFFF, grey(c.left) & 0xFFFFFF);
        EXPECT_EQ(ch.at(1, 0) & 0xFFFFFF, grey(c.right) & 0xFFFFFF);
    }
}

TEST(Mirror, EachPartHasItsOwnFadeMode)
{
    effect_channel ch(2, 2);
    pfx_state &s = ch.state();
    s.mirror_hor = s.mirror_ver = 1;
    s.mirror_ver_fade_mode = 1;
    s.combo_fade_level = 128;
    // Column 0 is 100, column 1 is 0 in row 0 and 40 in row 1. The row part (unfaded) makes
    // every row 100, 100; the column part copies row 0 onto row 1, then row 1 is
    // cross-faded halfway back toward 100, 100: 100 again; so the frame is uniform 100.
    ch.fill([](int x, int y) { return grey(x == 0 ? 100 : 40 * y); });
    ch.run();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(ch.at(x, y), grey(100)) << x << "," << y;
}

// ---- MIRROR SMOOTH ------------------------------------------------------------------------

struct seam_case {
    int at;    // column (rows part) or row (columns part)
    int value; // grey value expected there
};

TEST(MirrorSmooth, RowsBlendAcrossTheBandInPlace)
{
    // Width 258: margin m = 1, band columns 1..256. Left of column 129 the frame is 0,
    // from it on 254. Band position k (column 1 + k) blends with column 256 - k at weights
    // 127 - k/2 and k/2 of the blend table (floor(v r / 127)): for k < 128 that gives
    // floor(254 (k/2) / 127) = 2 (k/2); for k >= 128 the partner holds its blended value
    // already: 2 (127 - k/2) + floor(2 ((255 - k)/2) (k/2) / 127).
    const seam_case cases[] = {
        {0, 0},   {1, 0},    {3, 2},   {101, 100}, {128, 126},
        {129, 189}, // k 128: 126 + floor(126 * 64 / 127) = 126 + 63
        {201, 96},  // k 200: 54 + floor(54 * 100 / 127) = 54 + 42
        {256, 0},   // k 255: its partner, column 1, is 0 and weighs 127
        {257, 0},   // the margin mirrors column 0
    };
    effect_channel ch(258, 2);
    ch.state().mirror_hor_cross = 1;
    ch.fill([](int x, int) { return grey(x < 129 ? 0 : 254); });
    ch.run();
    for (const seam_case &c : cases)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(ch.at(c.at, y), grey(c.value)) << "column " << c.at;
}

TEST(MirrorSmooth, ColumnsMirrorTheMarginThenBlendRowPairs)
{
    // Height 260: margin n = 2. Rows below 130 are 0, the others 254. Rows 259, 258 take
    // rows 0, 1; then band row 2 + k blends with row 257 - k, which takes the result, for
    // k = 0..255 in order, so the second half of the band rewrites the rows of the first
    // and the result is symmetric. Values worked out step by step in a separate script;
    // row 4, for one: 2 after k = 2 (floor(254 * 1 / 127)), then at k = 253 the blend of
    // row 255 (2) and itself (2) at weights 1 and 126: 0 + floor(2 * 126 / 127) = 1.
    const seam_case cases[] = {
        {0, 0},     {2, 0},    {3, 0},   {4, 1},   {100, 97}, {129, 125},
        {130, 125}, {200, 55}, {255, 1}, {258, 0}, {259, 0},
    };
    effect_channel ch(3, 260);
    ch.state().mirror_ver_cross = 1;
    ch.fill([](int, int y) { return grey(y < 130 ? 0 : 254); });
    ch.run();
    for (const seam_case &c : cases)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(ch.at(x, c.at), grey(c.value)) << "row " << c.at;
}

TEST(MirrorSmooth, AFrameNarrowerAndLowerThanTheBandUsesThePartOfTheBandInIt)
{
    // 16 x 8: m = -120, so columns 0..15 are band positions 120..135 (each blends with its
    // mirror column); n = -124, rows 0..7 are band positions 124..131.
    effect_channel ch(16, 8);
    ch.state().mirror_hor_cross = 1;
    ch.fill([](int x, int) { return grey(x < 8 ? 0 : 254); });
    ch.run();
    // Column 0 (k 120): floor(254 * 60 / 127) = 120. Column 15 (k 135): floor(254 * 60 / 127)
    // + floor(120 * 67 / 127) = 120 + 63.
    EXPECT_EQ(ch.at(0, 0), grey(120));
    EXPECT_EQ(ch.at(15, 7), grey(183));

    ch.state().mirror_hor_cross = 0;
    ch.state().mirror_ver_cross = 1;
    ch.fill([](int, int y) { return grey(y < 4 ? 0 : 254); });
    ch.run();
    // Row 0 (k 124): floor(254 * 62 / 127) = 124, and row 7 takes it; then row 7 (k 131)
    // blends with row 0: floor(124 * 62 / 127) + floor(124 * 65 / 127) = 60 + 63, and row 0
    // takes that.
    EXPECT_EQ(ch.at(5, 0), grey(123));
    EXPECT_EQ(ch.at(5, 7), grey(123));
    EXPECT_EQ(ch.at(5, 3), grey(125));
}

// ---- ZOOM ---------------------------------------------------------------------------------

TEST(Zoom, ScalesTheCentredWindowToTheFrame)
{
    // Margin 100 on 640 x 480: columns step by (440 << 16) / 640 = 0.6875 from 100, rows by
    // (330 << 16) / 480 = 0.6875 from 75: the window is 440 x 330 pixels from (100, 75).
    effect_channel ch(640, 480);
    pfx_state &s = ch.state();
    s.zoom_size = 100;
    ch.fill_positions();
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_NE(ch.frame, received); // the result comes through the work frame
    EXPECT_EQ(channel_work_frames[0], received);
    const int cases[][4] = {{0, 0, 100, 75}, {639, 479, 539, 404}, {1, 1, 100, 75}, {2, 3, 101, 77}, {320, 240, 320, 240}};
    for (const auto &c : cases)
        EXPECT_EQ(ch.at(c[0], c[1]), position_code(c[2], c[3])) << c[0] << "," << c[1];
    EXPECT_EQ(s.zoom_cache, 100);
}

TEST(Zoom, RebuildsItsTableOnlyWhenTheMarginChanges)
{
    effect_channel ch(64, 48);
    pfx_state &s = ch.state();
    s.zoom_size = 8;
    ch.fill_positions();
    ch.run();
    ASSERT_EQ(s.zoom_cache, 8);
    pfx_zoom_tables[0][0] = 4 * (5 * 64 + 7); // a mark only a kept table shows
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(7, 5));
    s.zoom_size = 16; // margin 16: (0, 0) shows (16, 12)
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(16, 12));
    EXPECT_EQ(s.zoom_cache, 16);
}

TEST(Zoom, HoldsTheMarginToHalfTheWidth)
{
    // The command allows 640; on 320 x 240 that is held to 160, a window of one pixel at
    // (160, 120).
    effect_channel ch(320, 240);
    ch.state().zoom_size = 640;
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(160, 120));
    EXPECT_EQ(ch.at(319, 239), position_code(160, 120));
    EXPECT_EQ(ch.state().zoom_cache, 160);
}

TEST(Zoom, GeneratorSelectors)
{
    struct gen_case {
        const char *what;
        uint8_t selector;
        int src_x; // source column of output (0, 0)
    };
    // Stored margin 10 on 64 x 48; generator 2 adds 6.
    const gen_case cases[] = {
        {"no generator", 0, 10},
        {"generator 2", 2, 16},
        {"pair selector: no generator", 12, 10},
        {"pair selector 34: no generator", 34, 10},
    };
    effect_channel ch(64, 48);
    for (const gen_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.zoom_size = 10;
        s.zoom_size_gen = c.selector;
        s.gens[1].out_a = 6;
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(ch.at(0, 0) & 0xFFF, static_cast<uint32_t>(c.src_x));
        EXPECT_EQ(s.zoom_size, 10);
    }
}

TEST(Zoom, SmoothPathResamplesAndForgetsTheTable)
{
    effect_channel ch(64, 48);
    pfx_state &s = ch.state();
    s.zoom_size = 8;
    s.zoom_aa = 1;
    s.zoom_cache = 8;
    ch.fill([](int, int) { return grey(77); });
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_NE(ch.frame, received);
    EXPECT_EQ(s.zoom_cache, -1);
    for (uint32_t p : ch.pixels())
        ASSERT_EQ(p, grey(77));
}

// ---- ZOOM2X -------------------------------------------------------------------------------

TEST(Zoom2x, ShrinksTheWindowOverEightFramesThenDoublesAndRunsBack)
{
    // 64 x 48, position at the centre: px = 16, py = 12. Step z shows the window from
    // (z px / 8, z py / 8) to (64 - z (32 - px - 1) / 8, 48 - z (24 - py - 1) / 8).
    struct step_case {
        int z;
        int first_x, first_y; // source of output (0, 0)
        int last_x, last_y;   // source of output (63, 47)
    };
    const step_case steps[] = {
        {1, 2, 1, 62, 46},
        {4, 8, 6, 56, 42}, // window 8..57 x 6..43: (63, 47) reads 8 + 63 * 49/64, 6 + 47 * 37/48
        {7, 14, 10, 50, 38},
        {8, 16, 12, 47, 35}, // doubling: (x, y) reads (16 + x/2, 12 + y/2)
    };
    effect_channel ch(64, 48);
    pfx_state &s = ch.state();
    s.zoom2x_on = s.zoom2x_target = 1;
    for (int z = 1; z <= 8; ++z) {
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(s.zoom2x_fade, z);
        for (const step_case &c : steps)
            if (c.z == z) {
                EXPECT_EQ(ch.at(0, 0), position_code(c.first_x, c.first_y)) << z;
                EXPECT_EQ(ch.at(63, 47), position_code(c.last_x, c.last_y)) << z;
            }
    }
    EXPECT_EQ(ch.at(1, 1), position_code(16, 12));
    EXPECT_EQ(ch.at(2, 1), position_code(17, 12));

    ch.fill_positions();
    ch.run(); // stays at 8
    EXPECT_EQ(s.zoom2x_fade, 8);

    // Switched off (as the command does): eight frames back, enabled while the step is
    // not 0, and the last of them leaves the frame as it is.
    s.zoom2x_on = s.zoom2x_target = 0;
    for (int z = 7; z >= 0; --z) {
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(s.zoom2x_fade, z);
    }
    EXPECT_EQ(ch.at(0, 0), position_code(0, 0));
    EXPECT_EQ(ch.at(63, 47), position_code(63, 47));
    EXPECT_EQ(pfx_effect_table[10].enabled(&s), 0);
}

TEST(Zoom2x, PositionsAtAndBeyondTheEdgesStayInsideOddFrames)
{
    struct edge_case {
        int32_t x, y;
        int px, py; // where the doubled block starts
    };
    // 65 x 49: the position is held to 0..64 x 0..48 and halved.
    const edge_case cases[] = {{64, 48, 32, 24}, {9999, -5, 32, 0}, {0, 0, 0, 0}};
    for (const edge_case &c : cases) {
        effect_channel ch(65, 49);
        pfx_state &s = ch.state();
        s.zoom2x_on = s.zoom2x_target = 1;
        s.zoom2x_pos_x = c.x;
        s.zoom2x_pos_y = c.y;
        for (int z = 1; z <= 8; ++z) {
            ch.fill_positions();
            ch.run();
        }
        EXPECT_EQ(ch.at(0, 0), position_code(c.px, c.py));
        // The odd last column and row read the next column and row of the block.
        EXPECT_EQ(ch.at(64, 48), position_code(c.px + 32, c.py + 24));
    }
}

// ---- LENS/TWIRL ---------------------------------------------------------------------------

// Sets the mouse and the module-wide levels for one test and puts them back.
class lens_setting {
public:
    lens_setting(int32_t mouse_x, int32_t mouse_y, int32_t lens = 64, int32_t twirl = 64)
        : saved_(input_state), lens_(lens_level), twirl_(twirl_level)
    {
        input_state.mouse_x = mouse_x;
        input_state.mouse_y = mouse_y;
        lens_level = lens;
        twirl_level = twirl;
    }
    ~lens_setting()
    {
        input_state = saved_;
        lens_level = lens_;
        twirl_level = twirl_;
    }
    lens_setting(const lens_setting &) = delete;
    lens_setting &operator=(const lens_setting &) = delete;

private:
    input_block saved_;
    int32_t lens_, twirl_;
};

struct cell_case {
    const char *what;
    uint8_t twirl_mode;
    int32_t mouse_x, mouse_y;
    int x, y;        // output pixel
    int src_x, src_y; // its source, or -1: black
};

TEST(LensTwirl, PixelsTakeTheSquareCellTheirMapNames)
{
    // Map entries of cell (250, 260) at level 64 (worked out in double precision): lens
    // 105835 = row 240, column 235; twirl 91348 = row 207, column 268. Cell (221, 221):
    // lens 97020 (the centre), twirl 96580 = row 219, column 220.
    const cell_case cases[] = {
        {"lens, square over the frame's corner", 0, 220, 220, 250, 260, 235, 240},
        {"twirl, square over the frame's corner", 1, 220, 220, 250, 260, 268, 207},
        {"lens, square moved", 0, 300, 250, 330, 290, 315, 270},
        {"outside the circle: unchanged", 0, 220, 220, 5, 5, 5, 5},
        {"mouse at (0, 0): bent toward the corner", 0, 0, 0, 30, 40, 15, 20},
        {"mouse at (0, 0): a cell outside the frame comes out black", 1, 0, 0, 1, 1, -1, -1},
        {"mouse at (0, 0): beyond the square unchanged", 0, 0, 0, 220, 10, 220, 10},
    };
    for (const cell_case &c : cases) {
        SCOPED_TRACE(c.what);
        lens_setting mouse(c.mouse_x, c.mouse_y);
        effect_channel ch(640, 480);
        ch.state().lens_twirl_on = 1;
        ch.state().twirl_mode = c.twirl_mode;
        ch.fill_positions();
        ch.run();
        EXPECT_EQ(ch.at(c.x, c.y), c.src_x < 0 ? 0u : position_code(c.src_x, c.src_y));
    }
}

TEST(LensTwirl, MouseInTheCornerChangesOnlyTheSquaresQuarterInTheFrame)
{
    lens_setting mouse(0, 0);
    effect_channel ch(640, 480);
    ch.state().lens_twirl_on = 1;
    ch.fill_positions();
    ch.run();
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (ch.at(x, y) != position_code(x, y)) {
                ASSERT_LT(x, 220);
                ASSERT_LT(y, 220);
                ++changed;
            }
    EXPECT_GT(changed, 0);
}

TEST(LensTwirl, TwirlLevel128LeavesTheSquareUnchanged)
{
    lens_setting levels(300, 200, 64, 128);
    effect_channel ch(640, 480);
    ch.state().lens_twirl_on = 1;
    ch.state().twirl_mode = 1;
    ch.fill_positions();
    const std::vector<uint32_t> before = ch.pixels();
    ch.run();
    EXPECT_EQ(ch.pixels(), before);
    EXPECT_EQ(pfx_twirl_map_levels[0], 128);
}

TEST(LensTwirl, ALevelChangeRebuildsTheMapOfEveryChannelUsingIt)
{
    // Lens level 200 (k = 3): cell (250, 260) takes 101427 = row 230, column 227, and cell
    // (100, 300) 111052 = row 252, column 172 (worked out in double precision).
    lens_setting levels(220, 220, 200);
    effect_channel ch(640, 480);
    for (int c : {0, 1}) {
        SCOPED_TRACE(c);
        ch.world.states[c] = quiet_state(640, 480);
        ch.world.states[c].lens_twirl_on = 1;
        ch.fill_positions();
        ch.world.render(c, &ch.frame);
        EXPECT_EQ(ch.at(250, 260), position_code(227, 230));
        EXPECT_EQ(ch.at(100, 300), position_code(172, 252));
        EXPECT_EQ(pfx_lens_map_levels[c], 200);
    }
    EXPECT_EQ(pfx_lens_map_levels[2], 64); // a channel without LENS keeps its map
    EXPECT_EQ(pfx_twirl_map_levels[0], 64);
}

TEST(LensTwirl, TheLensAtLevel255HasItsFullStrength)
{
    // k = 4 x 255 / 255 = 4 (not 3, as dividing by 256 would give): cell (250, 260) takes
    // 100546 = row 228, column 226, and cell (100, 300) 108860 = row 247, column 180 (worked
    // out in double precision); at k = 3 they take 101427 and 111052.
    std::vector<int32_t> map(pfx_lens_size * pfx_lens_size);
    pfx_lens_map_build(map.data(), 255);
    EXPECT_EQ(map[260 * pfx_lens_size + 250], 100546);
    EXPECT_EQ(map[300 * pfx_lens_size + 100], 108860);
    pfx_lens_map_build(map.data(), 300); // held to 255
    EXPECT_EQ(map[260 * pfx_lens_size + 250], 100546);
}

TEST(LensTwirl, FramesTooSmallForTheSquareAreLeftAlone)
{
    lens_setting mouse(10, 10);
    effect_channel ch(32, 24);
    ch.state().lens_twirl_on = 1;
    ch.fill_positions();
    const std::vector<uint32_t> before = ch.pixels();
    ch.run();
    EXPECT_EQ(ch.pixels(), before);
}

} // namespace
