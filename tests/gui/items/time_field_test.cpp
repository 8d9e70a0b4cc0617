// The time field (type 38): what it shows, the maximum it writes back, and the wheel over
// each part with its carries and borrows.
#include "tests/gui/items/item_fixture.h"

namespace {

int32_t changes = 0;
void changed()
{
    ++changes;
}

class time_field_test : public item_test {
protected:
    time_field_item make(int32_t max, uint8_t short_form, const char *label = "")
    {
        time_field_item d{};
        d.value = &value;
        d.label = label;
        d.max = max;
        d.short_form = short_form;
        d.on_change = changed;
        d.help = "";
        return d;
    }
    int32_t value = 0;
};

TEST_F(time_field_test, shows_hours_minutes_seconds_and_milliseconds)
{
    changes = 0;
    value = 3723004; // 1 h, 2 min, 3.004 s
    time_field_item d = make(-1, 0, " CURSOR");
    open(item_time_field, &d);
    update(item_time_field, &d);
    EXPECT_EQ(gui_row_text(2, 3, 24), "01:02:03.004 CURSOR");
    EXPECT_EQ(gui_row_attrs(2, 3, 12), "0a0a000a0a000a0a000a0a0a");
    EXPECT_EQ(changes, 1);
    // Printed with "^+": the cells are drawn again although they did not change.
    EXPECT_EQ(text_grid.cell_flags[3 * text_grid.cols + 2] & 0x7F, gui_state.redraw_count);
    update(item_time_field, &d);
    EXPECT_EQ(changes, 1); // nothing new
    EXPECT_EQ(d.hours, 1);
    EXPECT_EQ(d.minutes, 2);
    EXPECT_EQ(d.seconds, 3);
    EXPECT_EQ(d.millis, 4);
}

TEST_F(time_field_test, short_form_with_a_maximum)
{
    value = 75000;
    time_field_item d = make(59999, 1, "s");
    open(item_time_field, &d);
    update(item_time_field, &d);
    EXPECT_EQ(gui_row_text(2, 3, 10), "59.999s");
    EXPECT_EQ(value, 59999);
    // The short form shows the seconds within the minute only.
    value = 61250;
    d = make(-1, 1);
    grid_clear(0, 0, text_grid.cols, text_grid.rows);
    open(item_time_field, &d);
    update(item_time_field, &d);
    EXPECT_EQ(gui_row_text(2, 3, 10), "01.250");
}

TEST_F(time_field_test, wheel_over_each_part)
{
    struct row {
        int32_t start;
        uint8_t short_form;
        int32_t x, wheel;
        key k;
        int32_t expected;
    };
    const row rows[] = {
        {3723004, 0, 5, -1, key::none, 123004},   // hours down: 00:02:03.004
        {0, 0, 80, -1, key::none, 0},             // nothing to borrow from: stays at 0
        {59950, 0, 80, 1, key::ctrl, 60000},      // +100 ms carries: 00:01:00.000, not .050
        {1000, 0, 72, -1, key::none, 999},        // borrow from the seconds
        {1005, 0, 95, -1, key::alt, 999},         // -10 ms borrows and gives 999, not 995
        {5, 0, 80, -1, key::alt, 0},              // nothing above to borrow from
        {60000, 0, 50, -1, key::none, 59000},     // seconds borrow from the minutes
        {3540000, 0, 30, 1, key::none, 3600000},  // 59 min + 1: 01:00:00.000
        {3600000, 0, 24, -1, key::none, 3540000}, // minutes borrow from the hours
        {356400000, 0, 0, 1, key::none, 356400000}, // 99 hours is the most
        {3000, 0, 50, 3, key::none, 4000},        // the size of the step count does not matter
        {3000, 0, 20, 1, key::none, 3000},        // between the parts
        {3000, 0, 96, 1, key::none, 3000},        // right of the field
        {3000, 0, 50, 0, key::none, 3000},        // no wheel
        {5000, 1, 3, 1, key::none, 6000},         // short form: seconds
        {5000, 1, 30, 1, key::none, 5001},        // short form: milliseconds
        {5000, 1, 47, -1, key::ctrl, 4999},       // -100 ms borrows and gives 999
        {5000, 1, 50, 1, key::none, 5000},        // right of the short form's parts
        {59999, 1, 30, 1, key::none, 60000},      // the maximum is applied at the next update
    };
    for (const row &r : rows) {
        value = r.start;
        time_field_item d = make(-1, r.short_form);
        open(item_time_field, &d);
        update(item_time_field, &d);
        input(item_time_field, &d, wheel_at(r.x, 4, r.wheel), r.k);
        EXPECT_EQ(value, r.expected) << r.start << " at " << r.x << " by " << r.wheel;
    }
    // Below and above the field's row nothing changes.
    value = 3000;
    time_field_item d = make(-1, 0);
    open(item_time_field, &d);
    update(item_time_field, &d);
    input(item_time_field, &d, wheel_at(50, 8, 1));
    input(item_time_field, &d, wheel_at(50, -1, 1));
    EXPECT_EQ(value, 3000);
}

} // namespace
