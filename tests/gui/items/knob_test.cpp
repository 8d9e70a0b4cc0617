// Knobs (types 15 and 29): the angle table, the drawn disc, clicks, drags that cannot jump
// the gap, clicks outside the sweep, and wheel steps.
#include "tests/gui/items/item_fixture.h"

#include <vector>

namespace {

class knob_test : public item_test {
protected:
    void TearDown() override
    {
        gui_picture_pixels_free(&d.picture);
        item_test::TearDown();
    }
    knob_item make(int32_t min, int32_t max)
    {
        knob_item k{};
        k.label = "";
        k.min = min;
        k.max = max;
        k.value = &value;
        k.last_shown = -1;
        return k;
    }
    int32_t value = 0;
    knob_item d{};
};

// Places along the sweep worked out by hand: 224 places over the 300 degrees clockwise from
// 30 degrees right of straight down. Left of the centre is 60 degrees along (44.8), the top
// 150 (112), the right 240 (179.2); the bottom lies in the gap and the centre in the hub.
TEST_F(knob_test, angle_table_made_at_gui_start)
{
    struct row {
        int32_t col, row;
        uint8_t place;
    };
    const row rows[] = {{0, 11, 44}, {11, 0, 112}, {22, 11, 179}, {11, 22, 255}, {11, 11, 255}, {12, 13, 255}};
    for (const row &r : rows)
        EXPECT_EQ(knob_angle_table[r.row][r.col], r.place) << r.col << "," << r.row;
}

TEST_F(knob_test, draws_the_sweep_up_to_the_value)
{
    struct row {
        int32_t value;
        int32_t x, y;
        uint32_t expected;
    };
    // 0..223 makes the level the value itself: places below it are lit.
    const row rows[] = {
        {112, 0, 11, grey(255)}, {112, 11, 0, grey(64)}, {112, 22, 11, grey(64)}, {112, 11, 11, 0},
        {112, 11, 22, 0},        {112, 0, 0, 0},         {223, 22, 11, grey(255)}, {0, 0, 11, grey(64)},
        {500, 22, 11, grey(255)}, {-10, 0, 11, grey(64)}, // outside the range: the nearer end
    };
    for (const row &r : rows) {
        value = r.value;
        d = make(0, 223);
        alloc(item_knob, &d);
        open(item_knob, &d);
        update(item_knob, &d);
        EXPECT_EQ(at(r.x, r.y), r.expected) << r.value << " at " << r.x << "," << r.y;
        gui_picture_pixels_free(&d.picture);
    }
}

TEST_F(knob_test, clicks_drags_and_the_gap)
{
    struct step {
        int32_t start;
        mouse m;
        int32_t expected;
        uint8_t captured;
    };
    // Over 0..223 a place is the value; a drag takes a place only within a quarter of the
    // range (55); outside the sweep a value near an end goes to that end.
    const step steps[] = {
        {100, press(0, 11), 44, 1},  // a press takes any place
        {44, drag(22, 11), 44, 1},   // 179 is too far for a drag
        {100, drag(11, 0), 112, 1},  // 112 is near enough
        {10, press(11, 11), 0, 1},   // the hub, min + 10: to min
        {215, press(11, 22), 223, 1}, // the gap, above max - 16: to max
        {100, press(11, 11), 100, 1},
        {100, hover(11, 0), 100, 0}, // released inside
        {100, drag(30, 0), 100, 0},  // outside: no capture, no change
    };
    for (const step &s : steps) {
        value = s.start;
        d = make(0, 223);
        input(item_knob, &d, s.m);
        EXPECT_EQ(value, s.expected) << s.start << " at " << s.m.x << "," << s.m.y;
        EXPECT_EQ(gui_state.capture_active, s.captured) << s.start << " at " << s.m.x << "," << s.m.y;
    }
    // A captured knob does not follow the mouse outside; releasing there ends the drag.
    value = 100;
    d = make(0, 223);
    input(item_knob, &d, press(11, 0));
    input(item_knob, &d, drag(40, 40));
    EXPECT_EQ(value, 112);
    EXPECT_EQ(gui_state.capture_active, 1);
    input(item_knob, &d, hover(40, 40));
    EXPECT_EQ(gui_state.capture_active, 0);
}

TEST_F(knob_test, wheel_steps)
{
    struct row {
        int32_t min, max, start, wheel;
        key k;
        int32_t expected;
    };
    // Ranges above 64 step by 4 a notch (16 with left Ctrl), others and left Alt by 1.
    const row rows[] = {
        {0, 255, 100, 1, key::none, 104}, {0, 255, 100, 1, key::ctrl, 116}, {0, 255, 100, -2, key::alt, 98},
        {0, 64, 10, 1, key::none, 11},    {0, 64, 10, 1, key::ctrl, 11},     {0, 255, 254, 1, key::none, 255},
        {0, 255, 2, -1, key::ctrl, 0},
    };
    for (const row &r : rows) {
        value = r.start;
        d = make(r.min, r.max);
        input(item_knob, &d, wheel_at(11, 11, r.wheel), r.k);
        EXPECT_EQ(value, r.expected) << r.max << " " << r.start;
    }
}

// A knob bound by pointer, clicked and turned in one event: first the click, then the
// wheel's step on the clicked value. Pixel (7, 2) lies 4 left of and 9 above the centre,
// atan2(4, 9) = 23.96 degrees left of the top: 150 - 23.96 = 126.04 degrees along the
// sweep, place floor(126.04 / 300 x 224) = 94, value 94 x 255 / 223 = 107 over 0..255.
TEST_F(knob_test, a_click_and_a_wheel_in_one_event_step_from_the_clicked_value)
{
    EXPECT_EQ(knob_angle_table[2][7], 94);
    struct row {
        int32_t start;
        mouse m;
        key k;
        int32_t expected;
    };
    const row rows[] = {
        {100, {7, 2, true, true, 1}, key::none, 111},  // 107 + 4
        {100, {7, 2, true, true, -1}, key::ctrl, 91},  // 107 - 16
        {100, {7, 2, true, true, 2}, key::alt, 109},   // 107 + 2
        {10, {11, 11, true, true, -1}, key::none, 0},  // the hub takes 10 to min, the step stops there
    };
    for (const row &r : rows) {
        value = r.start;
        d = make(0, 255);
        input(item_knob, &d, r.m, r.k);
        EXPECT_EQ(value, r.expected) << r.m.x << "," << r.m.y << " wheel " << r.m.wheel;
    }
}

TEST_F(knob_test, callbacks_use_the_value_read_at_the_start_of_the_event)
{
    knob_cb_item k{};
    k.label = "";
    k.min = 0;
    k.max = 223;
    k.get = bound_value::get;
    k.set = bound_value::set;
    bound_value::reset(100);
    // A press at place 44 and a wheel notch: set(44), then set(100 + 4), not 44 + 4.
    input(item_knob_cb, &k, {0, 11, true, true, 1});
    EXPECT_EQ(bound_value::sets, (std::vector<int32_t>{44, 104}));
    alloc(item_knob_cb, &k);
    open(item_knob_cb, &k);
    update(item_knob_cb, &k);
    EXPECT_EQ(at(0, 11), grey(255)); // 44 < 104
    EXPECT_EQ(at(22, 11), grey(64));
    gui_picture_pixels_free(&k.picture);
}

} // namespace
