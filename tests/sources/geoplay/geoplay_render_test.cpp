// The geoplay render: the colour grid's cells and borders, and the strokes with their fills,
// through the drawing calls they make.
#include "tests/sources/geoplay/geoplay_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/line_ranges.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace geoplay_test;
using namespace vec_test;

// Renders small hand-made videos and checks the result in two ways: the grid display by reading
// pixels back, the stroke display (disp_type 1) by recording the drawing calls and comparing their
// points, colours and alphas. The tests share one order: list and videos go into the data folder,
// the deck loads and resets, then state lines choose the display and the fills. Those lines must
// follow the reset, which returns the state to its defaults. The frame's data decides which
// strokes exist; fill_freq and fill_alfa decide which of them get triangles and how these blend.
geoplay_state &st(source_deck &d)
{
    return d.instance_as<geoplay_state>();
}

// The colour of grid cell i of a fixture frame end (B, G, R = i, i + 1, i + 2), as a pixel.
uint32_t cell_colour(int i)
{
    // The sums wrap at 256 as bytes do: cell 255 has B 255, G 0 and R 1, which makes 0x0100FF.
    return static_cast<uint32_t>((i + 2) % 256) << 16 | static_cast<uint32_t>((i + 1) % 256) << 8 |
           static_cast<uint32_t>(i % 256);
}

TEST(GeoplayRender, TheColourGridCoversTheFrameCellByCell)
{
    geoplay_world w(640, 480);
    w.list({"grid.vec", "small.vec"});
    w.put("grid.vec", video(1));
    bytes small;
    frame_end(small, 2, 1); // a grid of two cells only
    w.put("small.vec", small);
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    // White beforehand, so a pixel the grid misses cannot pass for a dark cell.
    deck.fill(0xFFFFFF);
    deck.render();
    // Column borders c * 639 / 30: 0, 21, 42, 63, 85, ..., 617, 639; rows r * 479 / 17: 0,
    // 28, 56, ..., 450, 479. A border pixel belongs to the later cell.
    const struct {
        int32_t x, y, cell;
    } pixels[] = {
        {0, 0, 0},       {20, 0, 0},        {21, 0, 1},        {42, 0, 2},        {63, 0, 3},
        {84, 27, 3},     {85, 27, 4},       {0, 27, 0},        {0, 28, 30},       {0, 56, 60},
        {616, 449, 478}, {617, 449, 479},   {616, 450, 508},   {617, 450, 509},   {639, 479, 509},
        {320, 240, 8 * 30 + 15},
    };
    for (const auto &p : pixels)
        EXPECT_EQ(deck.pixel(p.x, p.y), cell_colour(p.cell)) << p.x << "," << p.y;

    // A grid of fewer cells than 30 x 17 draws what it holds and leaves the rest black.
    deck.read_line("vid,1");
    // The canvas still holds the full grid here, so the black pixels below also show that the
    // render clears the frame.
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), cell_colour(0));
    // Cell 1 covers x 21 to 42 and y 0 to 28, borders included: no later cell draws over its far
    // edges here, as happens in a full grid. The two cells keep their 30 x 17 size and are not
    // stretched.
    EXPECT_EQ(deck.pixel(42, 28), cell_colour(1));
    EXPECT_EQ(deck.pixel(43, 0), 0u);
    EXPECT_EQ(deck.pixel(0, 29), 0u);
    EXPECT_EQ(deck.pixel(639, 479), 0u);
}

// Strokes of 4, 2 and 3 points give 3 + 1 + 2 = 6 lines. A stroke of n points has n - 2 triangles,
// so strokes 1 and 3 give 2 + 1 = 3 fills.
TEST(GeoplayRender, StrokesAreLinesAndTheirFillsTrianglesOfSuccessivePoints)
{
    geoplay_world w(640, 480);
    bytes v;
    line_start(v, 0, 0, 254, 254, 1, 2, 3, 200);
    continuation(v, 127, 0);
    continuation(v, 0, 127);
    line_start(v, 10, 10, 20, 20, 4, 5, 6, 255);
    line_start(v, 30, 30, 40, 40, 7, 8, 9, 255);
    continuation(v, 50, 50);
    frame_end(v);
    w.list({"strokes.vec"});
    w.put("strokes.vec", v);
    source_deck deck(w.env, geoplay_proc, 2);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    deck.read_lines({"disp_type,1", "fill_freq,2"});
    draw_recorder rec(false);
    deck.render();
    // b * 640 / 255 and b * 480 / 255: 254 -> 637, 478; 127 -> 318, 239; 10 -> 25, 18;
    // 20 -> 50, 37; 30 -> 75, 56; 40 -> 100, 75; 50 -> 125, 94.
    const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(lines.size(), 6u);
    const struct {
        int32_t x0, y0, x1, y1;
        uint8_t red;
        int32_t alpha;
    } want[] = {
        {0, 0, 637, 478, 1, 200},  {637, 478, 318, 0, 1, 200}, {318, 0, 0, 239, 1, 200},
        {25, 18, 50, 37, 4, 255},  {75, 56, 100, 75, 7, 255},  {100, 75, 125, 94, 7, 255},
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].x0, want[i].x0);
        EXPECT_EQ(lines[i].y0, want[i].y0);
        EXPECT_EQ(lines[i].x1, want[i].x1);
        EXPECT_EQ(lines[i].y1, want[i].y1);
        EXPECT_EQ(lines[i].rgb[0], want[i].red);
        EXPECT_EQ(lines[i].rgb[1], want[i].red + 1);
        EXPECT_EQ(lines[i].alpha, want[i].alpha);
        EXPECT_EQ(lines[i].skip_first, 0);
    }
    // With fill_freq 2 strokes 1 and 3 fill: the triangles (P1, P2, P0), (P2, P3, P1), ...
    const std::vector<draw_call> fills = rec.of(draw_call::tri_fill);
    ASSERT_EQ(fills.size(), 3u);
    const int32_t corners[3][3][2] = {{{637, 478}, {318, 0}, {0, 0}},
                                      {{318, 0}, {0, 239}, {637, 478}},
                                      {{100, 75}, {125, 94}, {75, 56}}};
    for (size_t i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(fills[i].corners[c][0], corners[i][c][0]) << i << " " << c;
            EXPECT_EQ(fills[i].corners[c][1], corners[i][c][1]) << i << " " << c;
        }
    // The deck was made on row 2, and its fills go to that channel.
    EXPECT_EQ(fills[0].channel, 2);
    EXPECT_EQ(fills[0].rgb[2], 3);
    EXPECT_EQ(fills[2].rgb[0], 7);
    // fill_alfa is still at its default of 255, so the fills are opaque calls although the first
    // stroke's own alpha is 200: that alpha applies to its lines, not to its triangles.
    EXPECT_TRUE(rec.of(draw_call::tri_fill_alpha).empty());

    // Fills below 255 blend at that alpha.
    rec.clear();
    deck.read_line("fill_alfa,100");
    deck.render();
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
    const std::vector<draw_call> blended = rec.of(draw_call::tri_fill_alpha);
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_EQ(blended[0].alpha, 100);
}

// The red of a triangle tells which stroke it came from. The expected sets follow one rule: stroke
// s fills when s + 1 is a multiple of fill_freq. At 32 that is stroke 31, at 2 the odd strokes,
// and at 99 it would be stroke 98, which this frame does not have.
TEST(GeoplayRender, EveryFillFreqthStrokeOfAFrameFills)
{
    // 33 strokes of one segment and one continuation each, stroke s in the red s.
    geoplay_world w(640, 480);
    bytes v;
    for (int s = 1; s <= 33; ++s) {
        line_start(v, 1, 1, 2, 2, static_cast<uint8_t>(s), 0, 0);
        continuation(v, 3, 3);
    }
    frame_end(v);
    w.list({"many.vec"});
    w.put("many.vec", v);
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    std::set<int> all, odd;
    for (int s = 1; s <= 33; ++s) {
        all.insert(s);
        if (s % 2)
            odd.insert(s);
    }
    const struct {
        const char *lines[2];
        std::set<int> filled;
    } cases[] = {
        {{"fill,1", "fill_freq,32"}, {31}},
        {{"fill,1", "fill_freq,1"}, all},
        {{"fill,1", "fill_freq,2"}, odd},
        {{"fill,0", "fill_freq,1"}, {}},
        {{"fill,1", "fill_freq,0"}, all}, // held to 1: every stroke
        {{"fill,1", "fill_freq,-2"}, all},
        {{"fill,1", "fill_freq,100"}, {}}, // held to 99: beyond the frame's 33 strokes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines[1]);
        // Keeps a case from inheriting the fills of the one before; disp_type is sent again
        // because the reset returns it to the grid.
        deck.reset();
        deck.read_lines({"disp_type,1", c.lines[0], c.lines[1]});
        draw_recorder rec(false);
        deck.render();
        std::set<int> filled;
        for (const draw_call &f : rec.of(draw_call::tri_fill))
            filled.insert(f.rgb[0]);
        EXPECT_EQ(filled, c.filled);
        // 33 strokes of two segments each: the outlines are drawn whether or not a stroke fills.
        EXPECT_EQ(rec.of(draw_call::line_aa).size(), 66u);
    }
}

// The limits are those of the panel's freq and alfa items, so a state line cannot set what the
// panel could not. Stroke display and fill are switched on because a render uses both values only
// then.
TEST(GeoplayRender, TheFillLinesAreHeldToThePanelsRangesAndDrawSafely)
{
    geoplay_world w(640, 480);
    bytes v;
    line_start(v, 0, 0, 254, 254, 1, 2, 3, 200);
    continuation(v, 127, 0);
    continuation(v, 0, 127);
    frame_end(v);
    w.list({"strokes.vec"});
    w.put("strokes.vec", v);
    source_deck deck(w.env, geoplay_proc, 2);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    deck.read_lines({"disp_type,1", "fill,1"});
    const line_range ranges[] = {{"fill_freq", 1, 99}, {"fill_alfa", 1, 255}};
    expect_lines_clamped(w.env, deck, ranges);
}

TEST(GeoplayRender, OnlyStrokesWithALineStartDraw)
{
    // A frame that begins with continuations (no colour known yet), an empty frame, and the
    // last byte coordinate at 1280 x 720.
    geoplay_world w(1280, 720);
    bytes v;
    continuation(v, 10, 10);
    continuation(v, 20, 20);
    line_start(v, 254, 254, 0, 0, 9, 9, 9);
    frame_end(v);
    frame_end(v);
    w.list({"orphans.vec"});
    w.put("orphans.vec", v);
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    // With fill_freq 1 each stroke may fill, so the lack of triangles below comes from the points
    // alone: the one stroke drawn has just two, and the leading continuations add none.
    deck.read_lines({"disp_type,1", "fill_freq,1"});
    {
        draw_recorder rec(false);
        deck.render();
        const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].x0, 1274); // 254 * 1280 / 255
        EXPECT_EQ(lines[0].y0, 717);  // 254 * 720 / 255
        EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
    }
    // Selects the empty frame directly, without a time step. The canvas is coloured first so that
    // the black pixel shows the render clearing the frame even when it has nothing to draw.
    st(deck).frame = 1;
    deck.fill(0x445566);
    draw_recorder rec(false);
    deck.render();
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(deck.pixel(640, 360), 0u);
}

} // namespace
