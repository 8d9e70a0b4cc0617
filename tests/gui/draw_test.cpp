// Drawing on the GUI surface: lines, outlines, fills, pattern fills, blits and the dirty
// rectangles they report.
#include "gfx/picture.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Background value painted over the surface before a draw; a pixel that still holds it counts as
// untouched. A test must not draw in this value, because changed() would miss such a pixel.
constexpr uint32_t sentinel = 0x00123456;
const uint8_t red[3] = {255, 0, 0};

struct rect {
    int32_t x, y, w, h;
    // EXPECT_EQ on vectors of rect needs this to compare them element by element.
    bool operator==(const rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Copies the dirty list in the order of its entries, so a comparison checks the order of the
// reports as well as their extent. The list is global and keeps growing across draws until a test
// sets dirty_count to 0.
std::vector<rect> reported()
{
    std::vector<rect> out;
    for (int32_t i = 0; i < gui_dirty_list.dirty_count; ++i) {
        const gui_dirty_rect &r = gui_dirty_list.dirty_rects[i];
        out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

// Each test gets a fresh 64 x 48 screen filled with the sentinel, draws on it through the global
// GUI state, then asks changed() which pixels were touched and reported() which rectangles were
// announced.
class draw_test : public ::testing::Test {
protected:
    gui_screen screen{64, 48};

    // Tests also call this between steps to wipe the surface. It repaints pixels only: the dirty
    // list, the clip rectangle and the other GUI state stay as they were, so dirty_count is reset
    // separately wherever the reports are checked.
    void SetUp() override { std::fill(screen.surface.begin(), screen.surface.end(), sentinel); }

    // Collects the coordinates in a set, so neither the drawing order nor a pixel drawn twice
    // affects a comparison.
    std::set<std::pair<int, int>> changed() const
    {
        std::set<std::pair<int, int>> out;
        for (int32_t y = 0; y < screen.height; ++y)
            for (int32_t x = 0; x < screen.width; ++x)
                if (screen.pixel(x, y) != sentinel)
                    out.insert({x, y});
        return out;
    }
};

using points = std::set<std::pair<int, int>>;

// The minor coordinate steps in 16.16 from the end with the smaller major coordinate; the
// points were worked out by hand.
TEST_F(draw_test, lines)
{
    // x is the major axis, so y starts at 5 for x = 0 and falls by 0.5 a pixel with the fraction
    // dropped: x = 1 gives 4.5, row 4, and x = 3 gives 3.5, row 3.
    gui_draw_line(10, 0, 0, 5, red);
    EXPECT_EQ(changed(), (points{{0, 5}, {1, 4}, {2, 4}, {3, 3}, {4, 3}, {5, 2}, {6, 2}, {7, 1}, {8, 1}, {9, 0}, {10, 0}}));
    // Both ends belong to the line, hence 11 x 6 and not 10 x 5.
    EXPECT_EQ(reported(), (std::vector<rect>{{0, 0, 11, 6}}));
    EXPECT_EQ(screen.pixel(0, 5), 0xFF0000u);

    SetUp();
    gui_dirty_list.dirty_count = 0;
    // x grows by 2 / 8 = 0.25 a row from the upper end: row 3 gives 0.75, still column 0, and row
    // 4 gives column 1.
    gui_draw_line(2, 8, 0, 0, red); // y-major, ends given in reverse
    EXPECT_EQ(changed(), (points{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 8}}));

    SetUp();
    // With a step of 4 the end point is drawn only if the step lands on it; here the next dot
    // would be at 12, past 10.
    gui_line(0, 0, 10, 0, 4, red);
    EXPECT_EQ(changed(), (points{{0, 0}, {4, 0}, {8, 0}}));

    SetUp();
    gui_dirty_list.dirty_count = 0;
    // Both distances are zero, so there is no slope to work out; the line is still one pixel and
    // reports a 1 x 1 rectangle.
    gui_draw_line(3, 3, 3, 3, red);
    EXPECT_EQ(changed(), (points{{3, 3}}));
    EXPECT_EQ(reported(), (std::vector<rect>{{3, 3, 1, 1}}));

    SetUp();
    gui_line(0, 0, 10, 0, 0, red); // no step: nothing
    gui_draw_line(60, 40, 70, 40, red); // off the right edge: only the pixels inside
    EXPECT_EQ(changed(), (points{{60, 40}, {61, 40}, {62, 40}, {63, 40}}));
}

TEST_F(draw_test, outlines)
{
    gui_rect_outline(2, 2, 5, 4, red);
    points border;
    for (int x = 2; x <= 6; ++x)
        border.insert({x, 2}), border.insert({x, 5});
    for (int y = 2; y <= 5; ++y)
        border.insert({2, y}), border.insert({6, y});
    EXPECT_EQ(changed(), border);
    // The sides report themselves in the order top, right, bottom, left, and one more entry of w -
    // 1 by h - 1 follows them.
    EXPECT_EQ(reported(), (std::vector<rect>{{2, 2, 5, 1}, {6, 2, 1, 4}, {2, 5, 5, 1}, {2, 2, 1, 4}, {2, 2, 4, 3}}));

    SetUp();
    // The sides are 8 pixels from corner to corner, a multiple of the step, so the dots meet in
    // the corners: 4 sides of 3 dots less 4 shared corners make 8.
    gui_rect_outline_dotted(0, 0, 9, 9, 4, red);
    EXPECT_EQ(changed(), (points{{0, 0}, {4, 0}, {8, 0}, {8, 4}, {8, 8}, {4, 8}, {0, 8}, {0, 4}}));
}

// A rectangle is filled only when it lies wholly inside the surface; the last column and
// row can be filled.
TEST_F(draw_test, fill_rect_inside_the_surface_only)
{
    struct fill_case {
        int32_t x, y, w, h;
        bool drawn;
    };
    // The cases sit on both sides of each limit: 60 + 4 = 64 and 44 + 4 = 48 just fit, while a
    // height of 5 ends at 49 and is refused whole, not clipped. A width of 0 draws nothing.
    const fill_case cases[] = {
        {0, 0, 64, 10, true},  {0, 0, 63, 10, true}, {0, 0, 65, 10, false}, {60, 44, 4, 4, true},
        {60, 44, 4, 5, false}, {-1, 0, 5, 5, false}, {0, -1, 5, 5, false},  {3, 3, 0, 5, false},
    };
    for (const fill_case &c : cases) {
        SetUp();
        gui_dirty_list.dirty_count = 0;
        gui_fill_rect(c.x, c.y, c.w, c.h, red);
        EXPECT_EQ(changed().size(), c.drawn ? static_cast<size_t>(c.w * c.h) : 0u) << c.x << "," << c.w;
        // A refused fill must leave the dirty list empty too.
        const std::vector<rect> expected = c.drawn ? std::vector<rect>{{c.x, c.y, c.w, c.h}} : std::vector<rect>{};
        EXPECT_EQ(reported(), expected);
    }
    // The last case of the loop drew nothing, so the corner is filled again before its outermost
    // pixel is read.
    gui_fill_rect(60, 44, 4, 4, red);
    EXPECT_EQ(screen.pixel(63, 47), 0xFF0000u);
}

TEST_F(draw_test, dirty_list_merges_runs_on_a_row)
{
    gui_dirty_rect_add_merged(0, 0, 8, 8);
    EXPECT_EQ(reported(), (std::vector<rect>{{0, 0, 8, 8}}));
    // Starts at x = 8, where the previous rectangle ends, with the same y and height, so the entry
    // is widened instead of a new one being added.
    gui_dirty_rect_add_merged(8, 0, 8, 8);
    gui_dirty_rect_add_merged(16, 0, 8, 8);
    EXPECT_EQ(reported(), (std::vector<rect>{{0, 0, 24, 8}}));
    gui_dirty_rect_add_merged(0, 8, 8, 8);
    gui_dirty_rect_add_merged(16, 8, 8, 8); // not adjacent
    EXPECT_EQ(reported(), (std::vector<rect>{{0, 0, 24, 8}, {0, 8, 8, 8}, {16, 8, 8, 8}}));

    // While a full redraw is pending, neither the direct calls nor a draw adds an entry: the count
    // stays at the 3 from above.
    gui_dirty_list.full_redraw_pending = 1;
    gui_dirty_rect_add(1, 1, 1, 1);
    gui_dirty_rect_add_merged(24, 0, 8, 8);
    gui_draw_line(0, 0, 3, 0, red);
    EXPECT_EQ(gui_dirty_list.dirty_count, 3);
    gui_dirty_list.full_redraw_pending = 0;

    gui_dirty_list.dirty_count = 0;
    // The plain add does not join neighbours, so these touching 1 x 1 rectangles take one entry
    // each and fill the list; the five beyond its capacity are dropped.
    for (int i = 0; i < gui_dirty_capacity + 5; ++i)
        gui_dirty_rect_add(i, 0, 1, 1);
    EXPECT_EQ(gui_dirty_list.dirty_count, gui_dirty_capacity);
    gui_dirty_rect_add_merged(500, 500, 1, 1);
    EXPECT_EQ(gui_dirty_list.dirty_count, gui_dirty_capacity);
    // The last slot still holds the rectangle that filled it, so later ones did not overwrite it.
    EXPECT_EQ(gui_dirty_list.dirty_rects[gui_dirty_capacity - 1].x, gui_dirty_capacity - 1);

    gui_dirty_list.dirty_count = 0;
    gui_state.dirty_mode = 0; // not windowed: nothing is reported
    gui_fill_rect(0, 0, 4, 4, red);
    EXPECT_EQ(gui_dirty_list.dirty_count, 0);
}

// Owns the pixels of its picture and frees them at the end of the scope, also when an ASSERT
// leaves the test early. Pass it by reference: a copy would free the same pixels a second time.
struct owned_picture {
    picture p = {};
    ~owned_picture() { gui_picture_pixels_free(&p); }
    uint32_t *rgba() { return reinterpret_cast<uint32_t *>(p.pixels); }
};

// 8 x 4, pixel (x, y) = 0xFF000000 | y * 16 + x.
void make_colour(owned_picture &o)
{
    // The low byte tells where a pixel came from, row in the high hex digit and column in the low
    // one: 0x37 is column 7 of row 3.
    img_alloc_rgba(&o.p, 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            o.rgba()[y * 8 + x] = 0xFF000000u | static_cast<uint32_t>(y * 16 + x);
}

TEST_F(draw_test, blit_copies_and_clips)
{
    owned_picture pic;
    make_colour(pic);
    // A size of -1 takes the whole picture, 8 x 4 = 32 pixels.
    gui_blit(2, 3, -1, -1, &pic.p, 0, 0);
    EXPECT_EQ(changed().size(), 32u);
    EXPECT_EQ(screen.pixel(2, 3), 0xFF000000u);
    EXPECT_EQ(screen.pixel(9, 6), 0xFF000037u);
    EXPECT_EQ(reported(), (std::vector<rect>{{2, 3, 8, 4}}));

    // Partly left of the clip rectangle: only the visible part, and that part reported.
    SetUp();
    gui_dirty_list.dirty_count = 0;
    gui_state.clip_x0 = 10;
    // The picture spans x 6 to 13 and the clip edge at 10 is itself visible, leaving 4 columns.
    // The source must advance by the 4 columns cut off, so pixel 10 shows source column 4.
    gui_blit(6, 0, -1, -1, &pic.p, 0, 0);
    EXPECT_EQ(changed().size(), 16u);
    EXPECT_EQ(screen.pixel(10, 0), 0xFF000004u);
    EXPECT_EQ(screen.pixel(9, 0), sentinel);
    EXPECT_EQ(reported(), (std::vector<rect>{{10, 0, 4, 4}}));
    gui_state.clip_x0 = 0;

    // Past the right and bottom clip edges, and past the picture's own edge.
    SetUp();
    gui_blit(62, 46, -1, -1, &pic.p, 0, 0);
    EXPECT_EQ(changed(), (points{{62, 46}, {63, 46}, {62, 47}, {63, 47}}));
    SetUp();
    // From source (5, 1) only columns 5 to 7 and rows 1 to 3 remain, so the requested 8 x 4 is cut
    // down.
    gui_blit(0, 0, 8, 4, &pic.p, 5, 1);
    EXPECT_EQ(changed().size(), 9u); // 3 x 3
    EXPECT_EQ(screen.pixel(0, 0), 0xFF000015u);

    // Nothing at all: source offset at the width, a negative offset, no pixels, no picture.
    SetUp();
    gui_dirty_list.dirty_count = 0;
    gui_blit(0, 0, -1, -1, &pic.p, 8, 0);
    gui_blit(0, 0, -1, -1, &pic.p, -1, 0);
    picture empty = {};
    // Type and size are filled in so that the absent pixels are what stops the blit.
    empty.type = 2;
    empty.width = 4;
    empty.height = 4;
    gui_blit(0, 0, -1, -1, &empty, 0, 0);
    gui_blit_grey(0, 0, -1, -1, &pic.p, 0, 0); // a 32-bit picture is no grey picture
    // Cleared here so that the message found below can only come from the call with no picture.
    screen.log.clear();
    gui_blit(0, 0, -1, -1, nullptr, 0, 0);
    EXPECT_TRUE(changed().empty());
    EXPECT_EQ(gui_dirty_list.dirty_count, 0);
    EXPECT_TRUE(screen.log.has("NULLPIC"));
}

TEST_F(draw_test, keyed_blit_skips_only_opaque_key_pixels)
{
    owned_picture pic;
    img_alloc_rgba(&pic.p, 3, 1);
    pic.rgba()[0] = 0xFF000000; // opaque black: skipped with key 0
    pic.rgba()[1] = 0x00000000; // black with alpha 0: drawn
    pic.rgba()[2] = 0xFF0000FF;
    gui_blit_keyed(0, 0, -1, -1, &pic.p, 0, 0, 0x000000);
    EXPECT_EQ(screen.pixel(0, 0), sentinel);
    EXPECT_EQ(screen.pixel(1, 0), 0u);
    EXPECT_EQ(screen.pixel(2, 0), 0xFF0000FFu);
}

TEST_F(draw_test, grey_blits)
{
    owned_picture pic;
    img_alloc_grey(&pic.p, 4, 1);
    const uint8_t levels[4] = {0, 1, 128, 255};
    std::copy(levels, levels + 4, pic.p.pixels);

    gui_blit_grey(0, 0, -1, -1, &pic.p, 0, 0);
    EXPECT_EQ(screen.pixel(0, 0), 0u);
    EXPECT_EQ(screen.pixel(2, 0), 0x808080u);
    EXPECT_EQ(screen.pixel(3, 0), 0xFFFFFFu);

    // Each variant draws on its own row, which keeps the earlier results apart. Only level 1, the
    // key, is skipped; level 0 is drawn as black.
    gui_blit_grey_keyed(0, 1, -1, -1, &pic.p, 0, 0, 1);
    EXPECT_EQ(screen.pixel(1, 1), sentinel);
    EXPECT_EQ(screen.pixel(0, 1), 0u);

    const uint8_t orange[3] = {255, 128, 0};
    gui_blit_grey_ramp(0, 2, -1, -1, &pic.p, 0, 0, orange);
    EXPECT_EQ(screen.pixel(0, 2), 0u);
    // The division drops the remainder: 128 * 128 / 255 is 64, or 0x40.
    EXPECT_EQ(screen.pixel(2, 2), 0x804000u); // 255 * 128 / 255, 128 * 128 / 255
    EXPECT_EQ(screen.pixel(3, 2), 0xFF8000u);

    // Level 0 is left out, level 255 takes the given colour, and level 1 in between stays plain
    // grey.
    gui_blit_grey_recolour(0, 3, -1, -1, &pic.p, 0, 0, 0, 255, 0x00ABCDEF);
    EXPECT_EQ(screen.pixel(0, 3), sentinel);
    EXPECT_EQ(screen.pixel(1, 3), 0x010101u);
    EXPECT_EQ(screen.pixel(3, 3), 0xABCDEFu);
}

TEST_F(draw_test, picture_at_the_item_origin)
{
    owned_picture grey, colour;
    img_alloc_grey(&grey.p, 2, 2);
    grey.p.pixels[3] = 200;
    make_colour(colour);
    gui_state.origin_col = 2;
    gui_state.origin_row = 1;
    // Position and origin are added in cells of 8 pixels: (2 + 1) * 8 = 24 and (1 + 0) * 8 = 8.
    // Byte 3 of the 2 x 2 picture is its lower right pixel, so 200 appears at (25, 9).
    gui_blit_picture_at(1, 0, &grey.p); // at pixel (24, 8)
    EXPECT_EQ(screen.pixel(25, 9), 0xC8C8C8u);
    EXPECT_EQ(screen.pixel(24, 8), 0u);
    gui_blit_picture_at(0, 2, &colour.p); // at pixel (16, 24)
    EXPECT_EQ(screen.pixel(17, 24), 0xFF000001u);
    picture other = {};
    other.type = 3;
    SetUp();
    gui_blit_picture_at(0, 0, &other);
    EXPECT_TRUE(changed().empty());
}

TEST_F(draw_test, pattern_fills_tile_in_surface_coordinates)
{
    // The index below assumes rows of 512 pixels with the tiles side by side, so another size has
    // to stop the test here.
    ASSERT_EQ(gui_pattern_picture.width, 512);
    ASSERT_EQ(gui_pattern_picture.height, 16);
    const uint32_t *tiles = reinterpret_cast<const uint32_t *>(gui_pattern_picture.pixels);
    const int tile = 3;
    // 17 rows are one more than a tile is high, so the pattern has to repeat downwards as well as
    // across.
    gui_fill_pattern(10, 20, 30, 17, tile);
    int transparent = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x < 40 && y >= 20 && y < 37;
            // The tile is anchored to the surface and not to the filled rectangle: pixel (10, 20)
            // reads tile row 4, column 3 * 16 + 10 = 58.
            const uint32_t v = inside ? tiles[(y % 16) * 512 + tile * 16 + x % 16] : 0;
            if (inside && v == 0)
                ++transparent;
            EXPECT_EQ(screen.pixel(x, y), v ? v : sentinel) << x << "," << y;
        }
    EXPECT_GT(transparent, 0); // the tile has transparent pixels, which left the surface

    SetUp();
    gui_dirty_list.dirty_count = 0;
    gui_fill_pattern(0, 0, 16, 16, gui_pattern_tiles); // no such tile
    EXPECT_TRUE(changed().empty());
    gui_frame_pattern(8, 8, 40, 30, 0);
    // The bands are 4 pixels thick: the bottom one starts at 8 + 30 - 4 = 34 and the right one at
    // 8 + 40 - 4 = 44. The sides run the full height, so they overlap the top and bottom bands in
    // the corners.
    EXPECT_EQ(reported(), (std::vector<rect>{{8, 8, 40, 4}, {8, 34, 40, 4}, {8, 8, 4, 30}, {44, 8, 4, 30}}));
    EXPECT_EQ(screen.pixel(20, 20), sentinel); // inside the frame
}

TEST_F(draw_test, crosshair)
{
    owned_picture pic;
    img_alloc_grey(&pic.p, 5, 5);
    // The centre is 5 / 2 = 2, and the whole of that row and column is set to 128.
    gui_picture_crosshair(&pic.p, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pic.p.pixels[y * 5 + x], x == 2 || y == 2 ? 128 : 0);
}

TEST(draw_help_box, drawn_when_it_fits)
{
    gui_screen screen{640, 480};
    std::fill(screen.surface.begin(), screen.surface.end(), sentinel);
    gui_help_box_draw(10, 20, nullptr);
    // The probes pin down the box: x 11 to 384 and y 16 to 202, so it starts one pixel right of
    // and four above the given position.
    EXPECT_EQ(screen.pixel(11, 16), 0u);
    EXPECT_EQ(screen.pixel(384, 202), 0u);
    EXPECT_EQ(screen.pixel(385, 202), sentinel);
    EXPECT_EQ(screen.pixel(384, 203), sentinel);
    EXPECT_EQ(screen.pixel(10, 16), sentinel);

    gui_screen narrow{320, 240};
    std::fill(narrow.surface.begin(), narrow.surface.end(), sentinel);
    // The box would end at x = 384, past the 320 columns, so nothing of it is drawn, although its
    // height would fit.
    gui_help_box_draw(10, 20, nullptr);
    EXPECT_EQ(narrow.pixel(11, 16), sentinel);
}

// The blank box is cut at the grid's right edge: it never wraps into the next row.
TEST(draw_blank_box, empties_cells_right_of_the_item)
{
    gui_screen screen{320, 240}; // 40 x 30 cells
    grid_fill(0, 0, 40, 30, 'x', 0);
    // Clears from column 31, just right of the item, in rows 2 to 23. The 31 letters before it
    // stay in each of the rows checked there, and rows 1 and 24 keep all 40.
    panel_cb_blank_box(30, 2, nullptr);
    EXPECT_EQ(gui_row_text(0, 2, 40), std::string(31, 'x'));
    EXPECT_EQ(gui_row_text(0, 23, 40), std::string(31, 'x'));
    EXPECT_EQ(gui_row_text(0, 24, 40), std::string(40, 'x'));
    EXPECT_EQ(gui_row_text(0, 3, 40), std::string(31, 'x'));
    EXPECT_EQ(gui_row_text(0, 1, 40), std::string(40, 'x'));
}

} // namespace
