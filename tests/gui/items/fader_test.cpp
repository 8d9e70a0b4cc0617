// Fader bars (types 0 and 31): wheel steps, drags inside and beyond the bar, read-only bars,
// the drawn bar (values outside the range included), labels, glides and the callbacks.
#include "tests/gui/items/item_fixture.h"

#include <vector>

namespace {

fader_item bar(uint8_t flags, uint8_t width, uint8_t height, int32_t min, int32_t max, int32_t *value)
{
    fader_item d{};
    d.flags = flags;
    d.label = "";
    d.width = width;
    d.height = height;
    d.min = min;
    d.max = max;
    d.value = value;
    d.last_shown = -1;
    return d;
}

class fader_test : public item_test {
protected:
    void TearDown() override
    {
        gui_picture_pixels_free(&d.picture);
        item_test::TearDown();
    }
    int32_t value = 0;
    fader_item d{};
};

TEST_F(fader_test, wheel_steps)
{
    struct row {
        uint8_t flags, width, height;
        int32_t min, max, start, wheel;
        key k;
        int32_t expected;
    };
    // Vertical 0..255 over H = 32 pixels: 256 / 32 = 8 a notch, 32 with left Ctrl, 1 with
    // left Alt; a range smaller than the bar steps by 1. Horizontal bars step by the width.
    const row rows[] = {
        {0, 1, 4, 0, 255, 100, 1, key::none, 108},   {0, 1, 4, 0, 255, 100, 1, key::ctrl, 132},
        {0, 1, 4, 0, 255, 100, 1, key::alt, 101},    {0, 1, 4, 0, 255, 100, -2, key::none, 84},
        {0, 1, 4, 0, 255, 250, 1, key::none, 255},   {0, 1, 4, 0, 255, 3, -1, key::none, 0},
        {0, 1, 4, 0, 15, 5, 1, key::none, 6},        {0, 1, 4, 0, 15, 5, 1, key::ctrl, 6},
        {1, 4, 1, 0, 255, 100, 1, key::none, 108},   {1, 4, 1, 0, 255, 100, -1, key::ctrl, 68},
        {1, 4, 1, 0, 15, 5, 1, key::none, 6}, // smaller than the width: 1, not 0
        {2, 1, 4, 0, 255, 100, 1, key::none, 108},   {1, 4, 1, -100, 100, 0, 3, key::alt, 3},
    };
    for (const row &r : rows) {
        value = r.start;
        d = bar(r.flags, r.width, r.height, r.min, r.max, &value);
        input(item_fader, &d, wheel_at(3, 5, r.wheel), r.k);
        EXPECT_EQ(value, r.expected) << int(r.flags) << " " << r.max << " from " << r.start;
        EXPECT_EQ(gui_state.capture_active, 0);
    }
    // Outside the bar the wheel does nothing.
    value = 100;
    d = bar(0, 1, 4, 0, 255, &value);
    input(item_fader, &d, wheel_at(8, 5, 1));
    input(item_fader, &d, wheel_at(3, 32, 1));
    EXPECT_EQ(value, 100);
}

TEST_F(fader_test, drags_inside_and_beyond_the_bar)
{
    struct step {
        mouse m;
        int32_t expected;
        uint8_t captured;
    };
    // Vertical 0..255, H = 32: y maps to 255 * (31 - y) / 31; above the bar max, below min;
    // beside it the drag follows y.
    value = 50;
    d = bar(0, 1, 4, 0, 255, &value);
    const step vertical[] = {
        {press(2, 0), 255, 1},  {drag(2, 31), 0, 1},  {drag(2, 15), 131, 1}, {drag(2, -5), 255, 1},
        {drag(2, 40), 0, 1},    {drag(-10, 20), 90, 1}, {hover(-10, 0), 90, 0}, {drag(30, 0), 90, 0},
    };
    for (const step &s : vertical) {
        input(item_fader, &d, s.m);
        EXPECT_EQ(value, s.expected) << s.m.x << "," << s.m.y;
        EXPECT_EQ(gui_state.capture_active, s.captured) << s.m.x << "," << s.m.y;
    }
    // Horizontal 0..100, W = 32: x maps to 100 * x / 31; left of the bar min, right max.
    value = 50;
    d = bar(1, 4, 1, 0, 100, &value);
    const step horizontal[] = {
        {press(0, 3), 0, 1},    {drag(31, 3), 100, 1}, {drag(10, 3), 32, 1}, {drag(-3, 3), 0, 1},
        {drag(40, 3), 100, 1},  {drag(20, -20), 64, 1}, {hover(20, -20), 64, 0},
    };
    for (const step &s : horizontal) {
        input(item_fader, &d, s.m);
        EXPECT_EQ(value, s.expected) << s.m.x << "," << s.m.y;
        EXPECT_EQ(gui_state.capture_active, s.captured) << s.m.x << "," << s.m.y;
    }
}

TEST_F(fader_test, read_only_bar_takes_no_input_but_redraws)
{
    value = 0;
    d = bar(0x80, 1, 4, 0, 255, &value);
    alloc(item_fader, &d);
    open(item_fader, &d);
    input(item_fader, &d, press(2, 0));
    input(item_fader, &d, wheel_at(2, 5, 3));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(gui_state.capture_active, 0);
    update(item_fader, &d);
    update(item_fader, &d);
    EXPECT_EQ(at(0, 0), grey(64));
    value = 255;
    update(item_fader, &d);
    EXPECT_EQ(at(0, 0), grey(255));
}

TEST_F(fader_test, drawn_bar_stays_inside_its_picture)
{
    struct row {
        uint8_t flags;
        int32_t value;
        int32_t probe_x, probe_y;
        uint32_t expected;
    };
    // Vertical 0..255, H = 32: 128 fills 128 * 32 / 255 = 16 rows from the bottom.
    // Horizontal 0..100, W = 32: 25 fills 25 * 32 / 100 = 8 columns from the left.
    // Values outside the range draw as the nearer end, never past the picture.
    const row rows[] = {
        {0, 128, 3, 15, grey(64)},  {0, 128, 3, 16, grey(255)}, {0, 300, 3, 0, grey(255)},
        {0, -20, 3, 31, grey(64)},  {1, 25, 7, 4, grey(255)},   {1, 25, 8, 4, grey(64)},
        {1, 150, 31, 7, grey(255)}, {1, -5, 0, 0, grey(64)},
    };
    for (const row &r : rows) {
        value = r.value;
        const bool horizontal = r.flags == 1;
        d = bar(r.flags, horizontal ? 4 : 1, horizontal ? 1 : 4, 0, horizontal ? 100 : 255, &value);
        alloc(item_fader, &d);
        open(item_fader, &d);
        update(item_fader, &d);
        EXPECT_EQ(at(r.probe_x, r.probe_y), r.expected) << int(r.flags) << " " << r.value;
        gui_picture_pixels_free(&d.picture);
    }
}

TEST_F(fader_test, draws_redraw_count_times_after_a_change)
{
    value = 0;
    d = bar(0, 1, 4, 0, 255, &value);
    alloc(item_fader, &d);
    open(item_fader, &d);
    EXPECT_EQ(d.last_shown, 0);
    for (int pass = 0; pass < 2; ++pass) {
        screen.set_pixel(8 * col, 8 * row, 0x123456);
        update(item_fader, &d);
        EXPECT_EQ(at(0, 0), grey(64)) << pass;
    }
    screen.set_pixel(8 * col, 8 * row, 0x123456);
    update(item_fader, &d);
    EXPECT_EQ(at(0, 0), 0x123456u);
    value = 255;
    update(item_fader, &d);
    EXPECT_EQ(at(0, 0), grey(255));
}

TEST_F(fader_test, labels_below_or_left_of_the_bar)
{
    col = 10;
    row = 3;
    value = 0;
    d = bar(0, 2, 4, 0, 255, &value);
    d.label = "lvl";
    open(item_fader, &d);
    EXPECT_EQ(gui_row_text(10, 7, 4), "lvl"); // cell (0, height)
    d = bar(1, 4, 1, 0, 255, &value);
    d.label = "#01#pos ";
    open(item_fader, &d);
    EXPECT_EQ(gui_row_text(6, 3, 4), "pos"); // ends where the bar starts
    EXPECT_EQ(gui_row_attrs(6, 3, 4), "01010101");
}

TEST_F(fader_test, glide_moves_the_value_in_units_of_two_ms)
{
    struct row {
        int32_t start_value, target, duration, now;
        int32_t expected;
        int32_t active;
    };
    // value = start + t * (target - start) / duration, t = (now - 1000) / 2, truncated;
    // past the duration the target, and the glide ends.
    const row rows[] = {
        {0, 100, 50, 1000, 0, 1},     {0, 100, 50, 1001, 0, 1},   {0, 100, 50, 1040, 40, 1},
        {0, 100, 50, 1101, 100, 1},   {0, 100, 50, 1102, 100, 0}, {200, 100, 30, 1020, 167, 1},
        {200, 100, 0, 1000, 100, 0}, // no duration: at the target at once
    };
    for (const row &r : rows) {
        value = r.start_value;
        d = bar(0, 1, 4, 0, 255, &value);
        d.glide_target = r.target;
        d.glide_start_ms = 1000;
        d.glide_start_value = r.start_value;
        d.glide_duration = r.duration;
        d.glide_active = 1;
        gui_screen::now_ms = r.now;
        update(item_fader, &d);
        EXPECT_EQ(value, r.expected) << r.now << " " << r.duration;
        EXPECT_EQ(d.glide_active, r.active) << r.now;
    }
    // Opening stops a glide.
    d.glide_active = 1;
    open(item_fader, &d);
    EXPECT_EQ(d.glide_active, 0);
}

TEST_F(fader_test, callbacks_read_and_write_the_value)
{
    fader_cb_item c{};
    c.flags = 0;
    c.label = "";
    c.width = 1;
    c.height = 4;
    c.min = 0;
    c.max = 255;
    c.get = bound_value::get;
    c.set = bound_value::set;
    bound_value::reset(77);
    alloc(item_fader_cb, &c);
    EXPECT_EQ(c.last_shown, 77);
    // A drag and a wheel step in one event: set(0) for y 31, then set(get() + 8).
    gui_event = {};
    input(item_fader_cb, &c, {2, 31, true, true, 1});
    EXPECT_EQ(bound_value::sets, (std::vector<int32_t>{0, 8}));
    input(item_fader_cb, &c, drag(2, -4));
    EXPECT_EQ(bound_value::value, 255);
    input(item_fader_cb, &c, hover(2, -4));
    EXPECT_EQ(gui_state.capture_active, 0);
    open(item_fader_cb, &c);
    update(item_fader_cb, &c);
    EXPECT_EQ(at(0, 0), grey(255));
    gui_picture_pixels_free(&c.picture);
}

} // namespace
