// Integers (types 1, 23, 33) and the float (type 35): what they print, their drags, wheel
// steps and hit rectangles.
#include "tests/gui/items/item_fixture.h"

#include <string>
#include <vector>

namespace {

class numbers_test : public item_test {};

int_item integer(int32_t min, int32_t max, int32_t *value, const char *label = "")
{
    return {label, min, max, value, -1, "", -1};
}

TEST_F(numbers_test, integer_prints_three_digits_and_its_label_once)
{
    int32_t value = 7;
    int_item d = integer(0, 2000, &value, "ab");
    open(item_int, &d);
    EXPECT_EQ(gui_row_text(2, 3, 8), "007ab");
    value = 12;
    update(item_int, &d);
    EXPECT_EQ(gui_row_text(2, 3, 8), "012ab");
    // Four digits cover the label's first cell: only "%03d" is printed again.
    value = 1234;
    update(item_int, &d);
    EXPECT_EQ(gui_row_text(2, 3, 8), "1234b");
}

TEST_F(numbers_test, integer_drag_and_wheel)
{
    int32_t value = 7;
    int_item d = integer(0, 15, &value);
    struct step {
        mouse m;
        key k;
        int32_t expected, drag_origin;
        uint8_t captured;
    };
    const step steps[] = {
        {press(3, 4), key::none, 7, 4, 1},      // a press starts the drag at y 4
        {drag(3, 1), key::none, 10, 1, 1},      // 3 pixels up: +3
        {drag(40, -9), key::none, 15, -9, 1},   // 10 more up, held to the maximum
        {drag(40, 20), key::none, 0, 20, 1},    // far down: held to the minimum
        {hover(40, 20), key::none, 0, -1, 0},   // release
        {wheel_at(24, 7, 2), key::none, 2, -1, 0},
        {wheel_at(0, 0, 1), key::ctrl, 6, -1, 0},
        {wheel_at(25, 7, 1), key::none, 6, -1, 0}, // right of the three digits
        {wheel_at(3, 8, 1), key::none, 6, -1, 0},
        {wheel_at(3, 3, -3), key::ctrl, 0, -1, 0},
    };
    for (const step &s : steps) {
        input(item_int, &d, s.m, s.k);
        EXPECT_EQ(value, s.expected) << s.m.x << "," << s.m.y;
        EXPECT_EQ(d.drag_origin, s.drag_origin) << s.m.x << "," << s.m.y;
        EXPECT_EQ(gui_state.capture_active, s.captured) << s.m.x << "," << s.m.y;
    }
}

TEST_F(numbers_test, integer_with_callbacks_takes_the_wheel_only)
{
    int_cb_item d = {"x", 0, 10, bound_value::get, bound_value::set, -1, ""};
    bound_value::reset(9);
    open(item_int_cb, &d);
    EXPECT_EQ(gui_row_text(2, 3, 5), "009x");
    input(item_int_cb, &d, wheel_at(24, 0, 1));
    input(item_int_cb, &d, wheel_at(24, 0, 1));
    input(item_int_cb, &d, wheel_at(1, 1, -1), key::ctrl);
    input(item_int_cb, &d, wheel_at(25, 1, -1));
    input(item_int_cb, &d, press(1, 1));
    EXPECT_EQ(bound_value::sets, (std::vector<int32_t>{10, 10, 6}));
    EXPECT_EQ(gui_state.capture_active, 0);
    update(item_int_cb, &d);
    EXPECT_EQ(gui_row_text(2, 3, 5), "006x");
}

TEST_F(numbers_test, formatted_integer)
{
    int32_t value = 50;
    int_format_item d = {"#20#%04d#22#~169~~170~fps max", 1, 99, 3, &value, -1, "", -1};
    open(item_int_format, &d);
    EXPECT_EQ(gui_row_text(2, 3, 16), "0050~169~~170~fps max");
    EXPECT_EQ(gui_row_attrs(2, 3, 4), "20202020");
    // The hit rectangle is 8 x width = 24 pixels wide, its right column included.
    input(item_int_format, &d, wheel_at(24, 7, 1), key::ctrl);
    EXPECT_EQ(value, 54);
    input(item_int_format, &d, wheel_at(25, 7, 1));
    EXPECT_EQ(value, 54);
    // A drag: the hit test follows the drag step, so a held button inside keeps the drag.
    input(item_int_format, &d, press(5, 5));
    input(item_int_format, &d, drag(5, 0));
    EXPECT_EQ(value, 59);
    EXPECT_EQ(d.drag_origin, 0);
    input(item_int_format, &d, drag(60, -100));
    EXPECT_EQ(value, 99);
    input(item_int_format, &d, hover(60, -100));
    EXPECT_EQ(gui_state.capture_active, 0);
    EXPECT_EQ(d.drag_origin, -1);
    update(item_int_format, &d);
    EXPECT_EQ(gui_row_text(2, 3, 4), "0099");
}

float_item real(float min, float max, float step, float *value, const char *label = "")
{
    return {label, min, max, step, value, -1.0f, "", 0, 0};
}

TEST_F(numbers_test, float_prints_sign_integer_part_and_cut_fraction)
{
    struct row {
        float min, max, step, value;
        int32_t digits, decimals;
        const char *shown;
    };
    // "%+0<digits>d" of the truncated value ('-' forced for negative values), then "%.8f"
    // of the fraction cut after the decimals and without its leading zero.
    const row rows[] = {
        {0.1f, 6.2831855f, 0.01f, 1.25f, 1, 1, "+1.2"},
        {-1.0f, 1.0f, 0.01f, -0.5f, 2, 1, "-0.5"},
        {0.0f, 9.0f, 0.1f, 3.0f, 1, 0, "+3."},
        {0.0f, 9.0f, 0.001f, 2.125f, 1, 2, "+2.12"},
        {-10.0f, 10.0f, 0.5f, -1.75f, 3, 0, "-01."},
        {0.0f, 100.0f, 0.0001f, 42.0625f, 3, 3, "+42.062"},
    };
    for (const row &r : rows) {
        float value = r.value;
        float_item d = real(r.min, r.max, r.step, &value, "Hz");
        grid_clear(0, 0, text_grid.cols, text_grid.rows);
        open(item_float, &d);
        EXPECT_EQ(d.int_digits, r.digits) << r.value;
        EXPECT_EQ(d.decimals, r.decimals) << r.value;
        EXPECT_EQ(gui_row_text(2, 3, 12), std::string(r.shown) + "Hz") << r.value;
    }
}

TEST_F(numbers_test, float_wheel_over_either_part)
{
    float value = 1.25f;
    float_item d = real(0.1f, 6.2831855f, 0.01f, &value);
    open(item_float, &d); // 1 digit and 1 decimal: integer part x 0..8, fraction 8..24
    struct step {
        mouse m;
        key k;
        float expected;
    };
    const step steps[] = {
        {wheel_at(3, 2, 1), key::none, 2.25f},      {wheel_at(12, 2, 1), key::none, 2.26f},
        {wheel_at(24, 2, -1), key::ctrl, 2.16f},    {wheel_at(25, 2, 1), key::none, 2.16f},
        {wheel_at(0, 0, 1), key::ctrl, 6.2831855f}, {wheel_at(4, 4, -9), key::none, 0.1f},
    };
    for (const step &s : steps) {
        input(item_float, &d, s.m, s.k);
        EXPECT_FLOAT_EQ(value, s.expected) << s.m.x;
    }
    update(item_float, &d);
    EXPECT_EQ(gui_row_text(2, 3, 4), "+0.1");
}

} // namespace
