// The scope (type 14) and the XY pads (types 17 and 27): traced bars held to the picture,
// the spring-loaded drag, the marker and its rounding, drags and the reset by button 2.
#include "tests/gui/items/item_fixture.h"

#include <vector>

namespace {

class scope_test : public item_test {
protected:
    void SetUp() override
    {
        d = {2, 5, &traced, &output, 10, "", {}}; // 16 x 40 pixels
        alloc(item_scope, &d);
        open(item_scope, &d);
    }
    void TearDown() override
    {
        gui_picture_pixels_free(&d.picture);
        item_test::TearDown();
    }
    // The rows of column x that are lit.
    std::vector<int32_t> lit_rows(int32_t x) const
    {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < 40; ++y)
            if (at(x, y) == grey(255))
                rows.push_back(y);
        return rows;
    }
    static std::vector<int32_t> span(int32_t a, int32_t b)
    {
        std::vector<int32_t> v;
        for (int32_t y = a; y <= b; ++y)
            v.push_back(y);
        return v;
    }
    int32_t traced = 0, output = -1;
    scope_item d{};
};

TEST_F(scope_test, traces_bars_from_the_centre_row)
{
    struct row {
        int32_t value;
        int32_t top, bottom;
    };
    // Scale 10, H = 40, centre row 20: 100 lights 20 - 10 up to 20, -50 lights 20 down to
    // 25; values beyond the picture stop at its edge.
    const row rows[] = {{100, 10, 20}, {-50, 20, 25}, {0, 20, 20}, {1000, 0, 20}, {-1000, 20, 39}, {9, 20, 20}};
    for (const row &r : rows) {
        traced = r.value;
        update(item_scope, &d);
        EXPECT_EQ(lit_rows(15), span(r.top, r.bottom)) << r.value;
    }
    // Each update moved the earlier columns one pixel to the left.
    EXPECT_EQ(lit_rows(10), span(10, 20));
    EXPECT_EQ(lit_rows(11), span(20, 25));
    EXPECT_EQ(lit_rows(9), span(20, 20)); // the centre row that open drew
}

TEST_F(scope_test, spring_loaded_drag)
{
    input(item_scope, &d, press(3, 5));
    EXPECT_EQ(output, 150); // (20 - 5) x 10
    EXPECT_EQ(gui_state.capture_active, 1);
    input(item_scope, &d, drag(3, 30));
    EXPECT_EQ(output, -100);
    input(item_scope, &d, drag(30, 0)); // outside, still held: no change
    EXPECT_EQ(output, -100);
    input(item_scope, &d, hover(30, 0)); // released outside: back to 0
    EXPECT_EQ(output, 0);
    EXPECT_EQ(gui_state.capture_active, 0);
    input(item_scope, &d, press(3, 0));
    EXPECT_EQ(output, 200);
    input(item_scope, &d, hover(3, 0)); // released inside
    EXPECT_EQ(output, 0);
    EXPECT_EQ(gui_state.capture_active, 0);
}

class pad_test : public item_test {
protected:
    void TearDown() override
    {
        gui_picture_pixels_free(&d.picture);
        item_test::TearDown();
    }
    void make(int32_t w, int32_t h, int32_t x_max, int32_t y_max)
    {
        gui_picture_pixels_free(&d.picture);
        d = {};
        d.width = w;
        d.height = h;
        d.x_max = x_max;
        d.y_max = y_max;
        d.x_default = x_max / 2;
        d.y_default = y_max / 2;
        d.x_value = &x;
        d.y_value = &y;
        d.help = "";
        alloc(item_xy_pad, &d);
        open(item_xy_pad, &d);
    }
    int32_t x = 0, y = 0;
    xy_pad_item d{};
};

TEST_F(pad_test, marker_is_a_cross_at_the_rounded_point)
{
    // 21 x 11 over 0..100 x 0..50: (50, 25) lies at (50 x 20 / 100, 25 x 10 / 50) = (10, 5).
    x = 50;
    y = 25;
    make(21, 11, 100, 50);
    update(item_xy_pad, &d);
    for (int32_t k = -2; k <= 2; ++k) {
        EXPECT_EQ(at(10 + k, 5), grey(255)) << k;
        EXPECT_EQ(at(10, 5 + k), grey(255)) << k;
    }
    EXPECT_EQ(at(11, 6), grey(64));
    EXPECT_EQ(at(13, 5), grey(64));
    EXPECT_EQ(at(10, 8), grey(64));

    // Halves round upward: over 0..8 on 5 pixels, 1 -> 0.5 -> 1 and 3 -> 1.5 -> 2.
    struct row {
        int32_t value, pixel;
    };
    const row rows[] = {{1, 1}, {3, 2}, {8, 4}, {0, 0}};
    for (const row &r : rows) {
        x = y = r.value;
        make(5, 5, 8, 8);
        update(item_xy_pad, &d);
        EXPECT_EQ(at(r.pixel, r.pixel), grey(255)) << r.value;
        const int32_t off = r.pixel >= 3 ? 0 : 4; // a corner the cross does not reach
        EXPECT_EQ(at(off, 4 - off), grey(64)) << r.value;
    }
}

TEST_F(pad_test, point_outside_the_picture_draws_no_marker)
{
    x = 200; // twice the range
    y = 25;
    make(21, 11, 100, 50);
    update(item_xy_pad, &d);
    for (int32_t py = 0; py < 11; ++py)
        for (int32_t px = 0; px < 21; ++px)
            EXPECT_EQ(at(px, py), grey(64)) << px << "," << py;
}

TEST_F(pad_test, drag_and_reset)
{
    make(21, 11, 100, 50);
    input(item_xy_pad, &d, press(7, 3)); // 100 x 7 / 20, 50 x 3 / 10
    EXPECT_EQ(x, 35);
    EXPECT_EQ(y, 15);
    EXPECT_EQ(gui_state.capture_active, 1);
    input(item_xy_pad, &d, drag(20, 10));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    input(item_xy_pad, &d, drag(40, 5)); // outside: no change
    EXPECT_EQ(x, 100);
    // Button 2 resets both to their defaults, even while button 1 drags.
    mouse both = drag(3, 3);
    both.held2 = true;
    input(item_xy_pad, &d, both);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 25);
    input(item_xy_pad, &d, hover(3, 3));
    EXPECT_EQ(gui_state.capture_active, 0);
}

int32_t stores = 0, loads = 0;
int32_t stored_x = 0, stored_y = 0;
void pad_load(xy_pad_cb_item *p)
{
    ++loads;
    p->x = stored_x;
    p->y = stored_y;
}
void pad_store(xy_pad_cb_item *p)
{
    ++stores;
    stored_x = p->x;
    stored_y = p->y;
}

TEST_F(pad_test, callbacks_load_before_drawing_and_store_after_each_change)
{
    xy_pad_cb_item c{};
    c.width = 21;
    c.height = 11;
    c.x_max = 100;
    c.y_max = 50;
    c.x_default = 10;
    c.y_default = 20;
    c.load = pad_load;
    c.store = pad_store;
    stored_x = 50;
    stored_y = 25;
    alloc(item_xy_pad_cb, &c);
    open(item_xy_pad_cb, &c);
    update(item_xy_pad_cb, &c);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(at(10, 5), grey(255));
    mouse both = press(7, 3);
    both.held2 = true;
    input(item_xy_pad_cb, &c, both); // a drag, then the reset: two changes, two stores
    EXPECT_EQ(stores, 2);
    EXPECT_EQ(stored_x, 10);
    EXPECT_EQ(stored_y, 20);
    input(item_xy_pad_cb, &c, hover(7, 3));
    EXPECT_EQ(stores, 2);
    gui_picture_pixels_free(&c.picture);
}

} // namespace
