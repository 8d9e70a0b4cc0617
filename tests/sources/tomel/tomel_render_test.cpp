// The tomel render: where boxes stand on the staggered grid, which cells are drawn, the shade
// modes and the cursor outline; the frame a deck row keeps while nothing it shows changes;
// and the levels of keys, knobs and state lines. Each test starts from an emptied world of
// 2^24 cells, so the tests render few frames, each checking many cells at once.
#include "tests/sources/tomel/tomel_fixture.h"
#include "tests/support/draw_recorder.h"

#include "platform/platform.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The anchor of a box drawn by polygon fill k (each box fills three faces, the right face
// first from its top corner T = anchor - (0, height)).
struct anchor {
    float x, y;
};
std::vector<anchor> right_face_tops(const std::vector<draw_call> &fills)
{
    std::vector<anchor> out;
    for (size_t k = 0; k < fills.size(); k += 3)
        out.push_back({fills[k].points[0][0], fills[k].points[0][1]});
    return out;
}

class TomelRender : public TomelWorld {
protected:
    tomel_state &instance() { return deck.instance_as<tomel_state>(); }

    // Cells whose anchors were worked out by hand at 640 x 480, scale 8, no view offset:
    // step = 2 x 8 x cos 30 = 13.8564062 (single precision), stagger 6.9282031; a row is 4
    // pixels below the one before, a layer 8 pixels above; row_y = -360 - 8 z + 4 y and
    // x_pos = 632 - stagger (odd rows) - x step. Each box is 1 x 1 x 1 unit: 8 pixels high.
    void place_cells()
    {
        put(0, 100, 0, 2);   // (632, 40)
        put(2, 101, 0, 2);   // x_pos 597.359: (597, 44)
        put(1, 100, 1, 2);   // layer 1: (618, 32)
        put(45, 100, 0, 2);  // x_pos 8.46: (8, 40)
        put(46, 100, 0, 2);  // x_pos -5.39: not drawn
        put(0, 90, 0, 2);    // row_y 0: not drawn
        put(0, 91, 0, 2);    // row_y 4, odd row: (625, 4)
        put(0, 100, 128, 2); // layer 128: never drawn
    }
};

TEST_F(TomelRender, BoxesStandOnTheStaggeredGridAndTheEdgeRulesSkipSome)
{
    place_cells();
    draw_recorder rec(false);
    deck.render();
    const std::vector<anchor> tops = right_face_tops(rec.of(draw_call::polygon_fill));
    // Drawn in index order: layer 0 row 91, row 100 (x 0, 45), row 101, then layer 1.
    const std::vector<anchor> want = {{625, -4}, {632, 32}, {8, 32}, {597, 36}, {618, 24}};
    ASSERT_EQ(tops.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(tops[k].x, want[k].x) << k;
        EXPECT_EQ(tops[k].y, want[k].y) << k;
    }
    // No cursor outline: the cursor cell (128, 128, 128) lies in an undrawn layer.
    EXPECT_EQ(rec.of(draw_call::line_aa).size(), 12 * want.size());

    // Moved down, the row above the edge shows too.
    instance().view_y = 100;
    rec.clear();
    deck.render();
    EXPECT_EQ(rec.of(draw_call::polygon_fill).size(), 3u * 6);
    // Moved so far down that layer 128's row would lie in the frame (row_y 16), it still does
    // not show; the other boxes now lie wholly below the frame and are not drawn either.
    instance().view_y = 1000;
    rec.clear();
    deck.render();
    EXPECT_TRUE(rec.of(draw_call::polygon_fill).empty());
}

TEST_F(TomelRender, BoxesWhollyOutsideTheFrameAreNotDrawn)
{
    // The box of 1 x 1 x 1 units of the cell (0, 100, 0), anchored at (632 + view_x,
    // 40 + view_y), reaches 6 pixels left of its anchor and 16 above it. It is left out only
    // once all of it lies 2 pixels or more beyond the frame's right or bottom edge (640 x 480).
    struct {
        int32_t view_x, view_y;
        bool drawn;
    } cases[] = {{15, 0, true}, {16, 0, false}, {0, 457, true}, {0, 458, false}, {3000, 0, false}};
    put(0, 100, 0, 2);
    for (const auto &c : cases) {
        instance().view_x = c.view_x;
        instance().view_y = c.view_y;
        draw_recorder rec(false);
        deck.render();
        EXPECT_EQ(rec.of(draw_call::polygon_fill).size(), c.drawn ? 3u : 0u) << c.view_x << "," << c.view_y;
    }
}

TEST_F(TomelRender, AnUnchangedWorldAndViewAreCopiedNotDrawnAgain)
{
    const auto picture = [&] { return std::vector<uint32_t>(deck.frame(), deck.frame() + 640 * 480); };
    const auto scratch = [&] { return instance().palette[2][tomel_scratch_entry][0]; };
    sys_srand(123);
    const int after_seed = sys_rand();
    put(0, 100, 0, 2, 1, 1, 1, 0, 7); // shade 7: pale towards x = 0, so the scratch entry is white
    draw_recorder rec;
    deck.render();
    EXPECT_EQ(rec.of(draw_call::polygon_fill).size(), 3u);
    const std::vector<uint32_t> drawn = picture();
    EXPECT_EQ(scratch(), 255);

    // Nothing changed: the same picture and scratch entry, the generator seeded as a render
    // leaves it, and nothing drawn; the scratch entry itself is no change.
    rec.clear();
    deck.fill(0x00123456);
    instance().palette[2][tomel_scratch_entry][0] = 9;
    deck.render();
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(picture(), drawn);
    EXPECT_EQ(scratch(), 255);
    EXPECT_EQ(sys_rand(), after_seed);

    // A cell written, the instance's view and the render size each draw again.
    const auto draws_again = [&](const char *after) {
        rec.clear();
        deck.render();
        EXPECT_FALSE(rec.of(draw_call::polygon_fill).empty()) << after;
        rec.clear();
        deck.render();
        EXPECT_TRUE(rec.calls().empty()) << after << ", then nothing";
    };
    put(3, 100, 0, 2);
    draws_again("a cell written");
    instance().view_x = 1;
    draws_again("a view offset");
    env.resize(320, 240);
    draws_again("a render size");
}

// A polygon filler that draws nothing, put in place of the engine's.
void skip_fill(uint32_t *, const uint8_t *, const float *, int32_t, uint8_t) {}

TEST_F(TomelRender, EveryChangeOfWhatThePictureShowsDrawsAgain)
{
    // After each change the deck's picture must be the one a render draws afresh from the
    // world and the instance as they now are (into a frame of its own, on a copy of the
    // instance); a change that the picture does not follow (the clock) is copied.
    const auto picture = [&] { return std::vector<uint32_t>(deck.frame(), deck.frame() + 640 * 480); };
    const auto fresh = [&] {
        std::vector<uint32_t> frame(640 * 481);
        tomel_state copy = instance();
        tomel_render(copy, frame.data());
        frame.resize(640 * 480);
        return frame;
    };
    put(0, 100, 0, 2);
    put(2, 101, 0, 2, 2, 1, 3, 1, 4);
    put(1, 100, 1, 2, 1, 1, 1, 3);
    deck.render();

    struct change {
        const char *what;
        std::function<void()> make;
        bool draws;
    };
    const change changes[] = {
        {"the clock", [&] { env.set_clock(env.clock() + 40); }, false},
        {"a palette colour drawn", [&] { instance().palette[1][1][2] ^= 0x5A; }, true},
        {"the scale", [&] { instance().scale = 9.0f; }, true},
        {"the cursor on a drawn cell", [&] { instance().cursor_index = tomel_index(2, 101, 0); }, true},
        {"a cell's colour", [&] { put(2, 101, 0, 2, 2, 1, 3, 2, 4); }, true},
        {"a cell emptied", [&] { clear(1, 100, 1); }, true},
        {"the polygon filler", [&] { source_draw.polygon_fill = skip_fill; }, true},
        {"the engine's functions back", [&] { source_draw = source_draw_engine; }, true},
        {"the world cleared", [] { tomel_world_clear(); }, true},
    };
    for (const change &c : changes) {
        const std::vector<uint32_t> before = picture();
        c.make();
        deck.fill(0x00123456);
        deck.render();
        const std::vector<uint32_t> after = picture();
        EXPECT_EQ(after, fresh()) << c.what;
        EXPECT_EQ(after != before, c.draws) << c.what << ": the picture changes";
        deck.fill(0x00123456);
        deck.render();
        EXPECT_EQ(picture(), after) << c.what << ", then kept";
    }
    source_draw = source_draw_engine;
}

TEST_F(TomelRender, AfterLoadAndResetShowsTheSeededSlabsWithoutACursor)
{
    ASSERT_TRUE(deck.load("tomel"));
    deck.reset();
    draw_recorder rec(false);
    deck.render();
    // The seeded slabs of rows 91 and on whose anchors lie right of the frame's left edge:
    // x_pos = 632 - stagger - x step > 0 at this frame's width 640: x below 46 in every row
    // (x 45 of an odd row stands at 1.53).
    int32_t expected = 0;
    for (int32_t y = 91; y < 256; ++y)
        for (int32_t x = 0; x < 46; ++x)
            expected += at(x, y, 0).object == 1;
    const std::vector<draw_call> fills = rec.of(draw_call::polygon_fill);
    EXPECT_EQ(static_cast<int32_t>(fills.size()), 3 * expected);
    EXPECT_EQ(static_cast<int32_t>(rec.of(draw_call::line_aa).size()), 12 * expected);
    // Slabs of 27 x 20 x 1 units at 8 pixels a unit, in the reset palette's entry 0.
    for (size_t k = 0; k < fills.size(); k += 3) {
        const draw_call &right = fills[k];
        EXPECT_EQ(right.points[1][0] - right.points[0][0], 187.0f); // trunc(216) x cos 30
        EXPECT_EQ(right.points[1][1] - right.points[0][1], -108.0f);
        EXPECT_EQ(right.points[2][1] - right.points[1][1], 8.0f);
        EXPECT_EQ(right.rgb[0], 255);
        EXPECT_EQ(fills[k + 1].rgb[0], 128);
        EXPECT_EQ(fills[k + 1].rgb[2], 0);
        EXPECT_EQ(fills[k + 2].rgb[1], 0);
    }
}

TEST(TomelShades, ModesDarkenOrPaleTheColoursAlongAnAxis)
{
    const uint8_t entry[3][3] = {{200, 100, 0}, {255, 51, 10}, {1, 2, 3}};
    struct {
        int32_t shade, x, y, z;
        uint8_t first[3]; // shade 0's colour after the mode
        uint8_t second_r; // shade 1's red
    } cases[] = {
        {0, 9, 9, 9, {200, 100, 0}, 255},
        {1, 0, 9, 9, {0, 0, 0}, 0},         // black toward x = 0
        {1, 51, 9, 9, {40, 20, 0}, 51},
        {2, 0, 9, 9, {200, 100, 0}, 255},
        {2, 255, 9, 9, {0, 0, 0}, 0},
        {3, 9, 51, 9, {40, 20, 0}, 51},
        {4, 9, 255, 9, {0, 0, 0}, 0},
        {5, 9, 9, 128, {100, 50, 0}, 128},
        {6, 9, 9, 255, {0, 0, 0}, 0},
        {7, 0, 9, 9, {255, 255, 255}, 255}, // white toward x = 0
        {7, 51, 9, 9, {244, 224, 204}, 255},
        {8, 255, 9, 9, {255, 255, 255}, 255},
        {8, 0, 9, 9, {200, 100, 0}, 255},
        {9, 9, 0, 9, {255, 255, 255}, 255},
        {10, 9, 255, 9, {255, 255, 255}, 255},
        {11, 9, 9, 0, {255, 255, 255}, 255},
        {12, 9, 9, 255, {255, 255, 255}, 255},
        {12, 9, 9, 0, {200, 100, 0}, 255},
        {13, 0, 0, 0, {200, 100, 0}, 255},
        {31, 0, 0, 0, {200, 100, 0}, 255},
        {-1, 0, 0, 0, {200, 100, 0}, 255},
    };
    for (const auto &c : cases) {
        uint8_t out[3][3];
        tomel_shade_colours(entry, c.shade, c.x, c.y, c.z, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out[0][k], c.first[k]) << c.shade << " " << k;
        EXPECT_EQ(out[1][0], c.second_r) << c.shade;
    }
}

TEST_F(TomelRender, DrawsShadedCellsAndOutlinesTheCursorCell)
{
    put(1, 100, 0, 2, 1, 1, 1, 5, 1); // shade 1: colours times x / 255
    for (int s = 0; s < 3; ++s)
        working().palette[s][5][0] = 255;
    tomel_object_select(2);          // the cursor goes to that cell, whose values the brush takes
    tomel_cursor_set_x(0);           // and on to (0, 100, 0): the brush stands there
    deck.store_working();
    EXPECT_EQ(instance().cursor_index, tomel_index(0, 100, 0));

    draw_recorder rec(false);
    deck.render();
    const std::vector<draw_call> fills = rec.of(draw_call::polygon_fill);
    ASSERT_EQ(fills.size(), 6u); // the brush at x = 0, then the cell it left at x = 1
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(fills[k].rgb[0] | fills[k].rgb[1] | fills[k].rgb[2], 0) << k; // x = 0: black
    EXPECT_EQ(fills[3].rgb[0], 1); // 255 x 1 / 255
    EXPECT_EQ(fills[3].rgb[1], 1);
    EXPECT_EQ(fills[4].rgb[1], 0); // 128 x 1 / 255
    // The render wrote its scratch entry only in the deck's instance.
    EXPECT_EQ(working().palette[0][32][0], 0);

    const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(lines.size(), 24u + 24u);
    // After the boxes, two wire boxes at the cursor's anchor (632, 40): 10 x 10 x 10 pixels
    // in white, then 9 in red.
    const draw_call &white = lines[24], &red = lines[36];
    EXPECT_EQ(white.x0, 632);
    EXPECT_EQ(white.y0, 30);
    EXPECT_EQ(white.x1, 640); // trunc(10 cos 30)
    EXPECT_EQ(white.y1, 25);
    EXPECT_EQ(red.x0, 632);
    EXPECT_EQ(red.y0, 31);
    EXPECT_EQ(red.x1, 639);
    EXPECT_EQ(red.y1, 27);
    for (size_t k = 24; k < 48; ++k) {
        const uint8_t want_g = k < 36 ? 255 : 0;
        EXPECT_EQ(lines[k].rgb[0], 255) << k;
        EXPECT_EQ(lines[k].rgb[1], want_g) << k;
        EXPECT_EQ(lines[k].alpha, 255) << k;
    }
}

TEST_F(TomelRender, KeysKnobsAndStateLinesSetTheLevels)
{
    deck.key_down('T');
    deck.key_down('S');
    deck.key_down('V');
    EXPECT_EQ(working().red_level, 255);
    EXPECT_EQ(working().green_level, 64);
    EXPECT_EQ(working().blue_level, 192);
    deck.key_down('Q', source_deck::lctrl);
    EXPECT_EQ(working().red_level, 255);
    deck.key_down('Q');
    deck.knob(0, -3);
    EXPECT_EQ(working().red_level, -24); // unclamped
    deck.knob(2, 5, source_deck::lctrl);
    EXPECT_EQ(working().blue_level, 192 + 80);

    deck.read_lines({"red,300", "green_level,-4", "blue,17", "scale,2"});
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"red_level,255", "green_level,0", "blue_level,17"}));
    EXPECT_EQ(instance().scale, 8.0f);

    deck.mouse(400, 300, 0);
    EXPECT_EQ(instance().view_x, 0);
    deck.mouse(400, 300, 1);
    EXPECT_EQ(instance().view_x, 320);
    EXPECT_EQ(instance().view_y, 240);
    deck.mouse(0, 0, 1);
    EXPECT_EQ(instance().view_x, -1280);
    EXPECT_EQ(instance().view_y, -960);
}

} // namespace
