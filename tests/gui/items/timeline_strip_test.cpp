// The timeline strip (type 37): its view arithmetic, the ruler with its ticks and labels, the
// entries it shows, and selecting and dragging an entry.
#include "tests/gui/items/item_fixture.h"

#include <string>
#include <vector>

namespace {

struct entry {
    int32_t id, time;
    picture *pic;
};
std::vector<entry> entries;
std::vector<std::string> calls;

int32_t entry_count()
{
    return static_cast<int32_t>(entries.size());
}
void entry_get(int32_t index, timeline_entry_view *view)
{
    *view = {entries[index].id, entries[index].time, entries[index].pic};
}
void entry_move(int32_t id, int32_t time)
{
    calls.push_back("move " + std::to_string(id) + " " + std::to_string(time));
}
void entry_draw(const timeline_entry_view *view, int32_t x, int32_t y)
{
    calls.push_back("draw " + std::to_string(view->id) + " " + std::to_string(x) + "," + std::to_string(y));
}
void entry_select(const timeline_entry_view *view)
{
    calls.push_back("select " + std::to_string(view->id));
}

constexpr uint32_t orange = 0xFFC000, white = 0xFFFFFF, thumb = 0xFF336699;

class timeline_strip_test : public item_test {
protected:
    timeline_strip_test() : item_test(400, 120)
    {
        col = row = 1; // the strip's top-left pixel is (8, 8); its bottom B = 72
        img_alloc_rgba(&pic, 8, 8);
        std::fill_n(reinterpret_cast<uint32_t *>(pic.pixels), 64, thumb);
        entries = {{10, 0, &pic}, {11, 30000, &pic}, {12, 80000, &pic}, {13, 1000, nullptr}};
        calls.clear();
        d = make(40);
    }
    void TearDown() override
    {
        gui_picture_pixels_free(&d.label_picture);
        gui_picture_pixels_free(&pic);
        item_test::TearDown();
    }
    timeline_strip_item make(int32_t width)
    {
        timeline_strip_item s{};
        s.width = width;
        s.height = 8;
        s.scroll_length = &length;
        s.zoom = &zoom;
        s.scroll = &scroll;
        s.count = entry_count;
        s.get_entry = entry_get;
        s.move = entry_move;
        s.draw_entry = entry_draw;
        s.on_select = entry_select;
        s.help = "";
        return s;
    }
    void draw()
    {
        alloc(item_timeline_strip, &d);
        open(item_timeline_strip, &d);
        update(item_timeline_strip, &d);
    }
    // True when some pixel of the rectangle (x0..x1, y0..y1) has the colour.
    bool holds(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) const
    {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (screen.pixel(x, y) == colour)
                    return true;
        return false;
    }
    int32_t length = 300000, zoom = 16, scroll = 0;
    picture pic{};
    timeline_strip_item d{};
};

TEST_F(timeline_strip_test, view_span_and_start)
{
    struct row {
        int32_t width, zoom, scroll, length;
        int32_t span, start;
    };
    // q = max(1, zoom x 16384 / 1000) pixels a minute; span = width x 480000 / q;
    // start = scroll x length / 2048.
    const row rows[] = {
        {194, 16, 0, 300000, 355419, 0},        // q 262
        {194, 1000, 1024, 300000, 5683, 150000}, // q 16384
        {194, 0, 2048, 300000, 93120000, 300000}, // q 1 at least
        {194, 61, 3, 1000, 93213, 1},           // q 999
    };
    for (const row &r : rows) {
        zoom = r.zoom;
        scroll = r.scroll;
        length = r.length;
        timeline_strip_item s = make(r.width);
        EXPECT_EQ(gui_item_calc_ratio(&s), r.span) << r.zoom;
        EXPECT_EQ(gui_item_calc_product(&s), r.start) << r.scroll;
    }
}

TEST_F(timeline_strip_test, ruler_ticks_and_lines)
{
    draw();
    // q = 262: minutes at x 0 and 262, second 30 at 131, second 10 at 43, second 1 at 4.
    EXPECT_EQ(screen.pixel(8, 8), 0x202020u); // the dotted top line
    EXPECT_EQ(screen.pixel(9, 8), 0u);
    EXPECT_EQ(screen.pixel(10, 8), 0x202020u);
    EXPECT_EQ(screen.pixel(100, 64), white); // the base line, B - 8
    EXPECT_EQ(screen.pixel(8, 56), orange);  // minute ticks B - 16 .. B - 1
    EXPECT_EQ(screen.pixel(8, 71), orange);
    EXPECT_EQ(screen.pixel(8, 55), 0u);
    EXPECT_EQ(screen.pixel(270, 60), orange);
    EXPECT_EQ(screen.pixel(139, 56), white); // second 30: B - 16 .. B - 1
    EXPECT_EQ(screen.pixel(139, 55), 0u);
    EXPECT_EQ(screen.pixel(51, 60), white); // second 10: B - 12 .. B - 4
    EXPECT_EQ(screen.pixel(51, 59), 0u);
    EXPECT_EQ(screen.pixel(12, 62), white); // other seconds: B - 12 .. B - 8
    EXPECT_EQ(screen.pixel(12, 59), 0u);
    EXPECT_EQ(screen.pixel(12, 65), 0u);
    EXPECT_EQ(screen.pixel(4, 30), 0u); // the ground reaches 5 pixels left of the strip
}

TEST_F(timeline_strip_test, labels_by_zoom_and_where_they_fit)
{
    draw();
    // Labels hang at B - 6 = 66; their text starts 3 pixels in and 1 down.
    EXPECT_TRUE(holds(11, 67, 62, 72, orange));    // minute 0, through the ramp to orange
    EXPECT_TRUE(holds(142, 67, 181, 72, white));   // second 30
    EXPECT_TRUE(holds(273, 67, 319, 72, orange));  // minute 1 at 262: 262 + 55 < 320
    EXPECT_FALSE(holds(63, 67, 94, 72, white));    // second 10 has no label at zoom 16

    zoom = 21; // q 344: second 10 at 57
    d.redraws_left = 1;
    update(item_timeline_strip, &d);
    EXPECT_TRUE(holds(68, 67, 121, 72, white));

    // 39 cells (W = 312): minute 1's label would reach past the strip.
    zoom = 16;
    gui_picture_pixels_free(&d.label_picture);
    d = make(39);
    screen.surface.assign(screen.surface.size(), 0);
    draw();
    EXPECT_EQ(screen.pixel(270, 60), orange);
    EXPECT_FALSE(holds(273, 67, 311, 72, orange));
}

TEST_F(timeline_strip_test, entries_in_the_view_with_pictures)
{
    draw();
    // 40 cells at q 262 span 73282 ms: 30000 lies at 30000 x 320 / 73282 = 131; 80000 is
    // out of view and entry 13 has no picture.
    EXPECT_EQ(calls, (std::vector<std::string>{"draw 10 8,24", "draw 11 139,24"}));
    EXPECT_EQ(screen.pixel(12, 28), thumb);
    EXPECT_EQ(screen.pixel(142, 30), thumb);

    // The entry under the mouse is the selected one: a 40 x 40 white outline with a black one
    // inside.
    input(item_timeline_strip, &d, hover(133, 19));
    EXPECT_EQ(d.selected_id, 11);
    EXPECT_EQ(d.redraws_left, gui_state.redraw_count);
    update(item_timeline_strip, &d);
    EXPECT_EQ(screen.pixel(139, 24), white);
    EXPECT_EQ(screen.pixel(178, 63), white);
    EXPECT_EQ(screen.pixel(140, 25), 0u);
    EXPECT_EQ(screen.pixel(141, 26), thumb);
}

TEST_F(timeline_strip_test, selecting_and_dragging_an_entry)
{
    draw();
    // The hit rectangle of entry 11: x 131..138, y 16..24 (its height + 16, included).
    struct step {
        mouse m;
        int32_t selected;
    };
    const step steps[] = {{hover(133, 24), 11}, {hover(133, 25), -1}, {hover(139, 20), -1}, {hover(131, 16), 11}};
    for (const step &s : steps) {
        input(item_timeline_strip, &d, s.m);
        EXPECT_EQ(d.selected_id, s.selected) << s.m.x << "," << s.m.y;
    }
    EXPECT_TRUE(calls.size() == 2); // only the draws: hovering reports nothing
    calls.clear();
    input(item_timeline_strip, &d, press(133, 19));
    EXPECT_EQ(calls, std::vector<std::string>{"select 11"});
    EXPECT_EQ(gui_state.capture_active, 1);
    EXPECT_EQ(d.grab_x, 133);
    EXPECT_EQ(d.selected_x, 131);
    EXPECT_EQ(d.selected_time, 30000);

    // Each move is measured from the grab: d pixels are d x 60000 / 262 ms. Left of the
    // strip the entry goes to its left edge (x 0: 30000 - 131 x 60000 / 262 = 0); right of
    // it 8 pixels before its end (d = 320 - 131 - 8: 71450, which lies at x 312).
    struct drag_step {
        int32_t x;
        const char *move;
    };
    const drag_step drags[] = {{150, "move 11 33893"}, {-1, "move 11 0"},     {0, "move 11 0"},
                               {320, "move 11 71450"}, {319, "move 11 72595"}, {133, "move 11 30000"}};
    for (const drag_step &s : drags) {
        calls.clear();
        input(item_timeline_strip, &d, drag(s.x, 50));
        EXPECT_EQ(calls, std::vector<std::string>{s.move}) << s.x;
    }
    calls.clear();
    input(item_timeline_strip, &d, hover(133, 19));
    EXPECT_EQ(gui_state.capture_active, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(timeline_strip_test, redraws_when_zoom_or_scroll_change)
{
    draw();
    update(item_timeline_strip, &d);
    screen.set_pixel(100, 64, 0x123456);
    update(item_timeline_strip, &d);
    EXPECT_EQ(screen.pixel(100, 64), 0x123456u);
    scroll = 1; // start 146 ms: the ruler moves, the base line is drawn again
    update(item_timeline_strip, &d);
    EXPECT_EQ(screen.pixel(100, 64), white);
    EXPECT_EQ(d.last_scroll, 1);
}

} // namespace
