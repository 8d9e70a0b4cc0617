// Picture areas (type 8), the picture (11) and picture buttons (25): which part of the
// picture lands where in which look, and what clicks and hovering select.
#include "tests/gui/items/item_fixture.h"

#include <vector>

namespace {

// A 32-bit sheet whose pixel (x, y) holds 0xFF000000 | x << 8 | y, so that a surface pixel
// tells which sheet pixel was copied to it.
struct sheet {
    sheet(int32_t w, int32_t h)
    {
        img_alloc_rgba(&pic, w, h);
        uint32_t *px = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                px[y * w + x] = 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
    }
    ~sheet() { gui_picture_pixels_free(&pic); }
    picture pic{};
};

constexpr uint32_t sheet_pixel(int32_t x, int32_t y)
{
    return 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
}

class pictures_test : public item_test {};

std::vector<int32_t> selections;
void on_select(int32_t area)
{
    selections.push_back(area);
}

TEST_F(pictures_test, picture_areas_show_the_selected_look_and_select_on_click)
{
    sheet s(30, 20);
    picture_areas_table<3> t{};
    t.head = {3, 4, 2, &s.pic, 10, 0, on_select, 0};
    t.areas[0] = {0, 0, 9, 4, ""};
    t.areas[1] = {10, 0, 19, 4, ""};
    t.areas[2] = {15, 5, 24, 9, ""}; // overlaps area 1's columns, below it
    open(item_picture_areas, &t);
    update(item_picture_areas, &t);
    // Area 0 (selected) from its own place; area 1 from 10 rows lower (the unselected look),
    // both at (x + x0, y + y0) from the item origin.
    EXPECT_EQ(at(4 + 0, 2 + 0), sheet_pixel(0, 0));
    EXPECT_EQ(at(4 + 9, 2 + 4), sheet_pixel(9, 4));
    EXPECT_EQ(at(4 + 10, 2 + 0), sheet_pixel(10, 10));
    EXPECT_EQ(at(4 + 24, 2 + 9), sheet_pixel(24, 19));

    selections.clear();
    input(item_picture_areas, &t, press(4 + 12, 2 + 3));
    EXPECT_EQ(t.head.selected, 1);
    EXPECT_EQ(t.head.redraws_left, gui_state.redraw_count);
    input(item_picture_areas, &t, press(4 + 12, 2 + 3)); // the selected area: nothing
    input(item_picture_areas, &t, hover(4 + 1, 2 + 1));  // no click: nothing
    input(item_picture_areas, &t, press(3, 1));          // left of every area
    EXPECT_EQ(selections, (std::vector<int32_t>{1}));
    update(item_picture_areas, &t);
    EXPECT_EQ(at(4 + 10, 2 + 0), sheet_pixel(10, 0));
    EXPECT_EQ(at(4 + 0, 2 + 0), sheet_pixel(0, 10));

    // Overlapping areas are tested in order: a click in both selects the first, then the
    // second, which stays selected.
    t.areas[2] = {5, 0, 14, 4, ""};
    t.head.selected = -1;
    selections.clear();
    input(item_picture_areas, &t, press(4 + 12, 2 + 0));
    EXPECT_EQ(selections, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(t.head.selected, 2);
}

int32_t draws = 0, inputs = 0;
void picture_draw(picture_item *)
{
    ++draws;
}
void picture_input(picture_item *)
{
    ++inputs;
}

TEST_F(pictures_test, picture_shown_while_its_countdown_runs)
{
    sheet s(6, 4);
    picture_item d = {&s.pic, "", picture_input, picture_draw, 0};
    open(item_picture, &d);
    for (int pass = 0; pass < 3; ++pass) {
        screen.set_pixel(8 * col + 5, 8 * row + 3, 0x123456);
        update(item_picture, &d);
    }
    EXPECT_EQ(draws, 3); // the draw callback runs on every update
    EXPECT_EQ(at(5, 3), 0x123456u); // the third update showed nothing
    d.redraws_left = 1;
    update(item_picture, &d);
    EXPECT_EQ(at(5, 3), sheet_pixel(5, 3));
    input(item_picture, &d, hover(100, 100));
    EXPECT_EQ(inputs, 1);
}

int32_t lit_button = -1;
std::vector<int32_t> clicks;
int32_t is_on(int32_t button)
{
    return button == lit_button;
}
void on_click(int32_t button)
{
    clicks.push_back(button);
}

class buttons_test : public item_test {
protected:
    buttons_test() : s(20, 40)
    {
        // Two 10 x 10 buttons, looks 10 rows apart; the second drawn at (30, 0).
        t.head = {2, 8, 4, &s.pic, 10, 5, nullptr, is_on, on_click};
        t.buttons[0] = {0, 0, 10, 10, -1, 0, "", 0, 0};
        t.buttons[1] = {10, 0, 10, 10, 30, 0, "", 0, 0};
    }
    sheet s;
    picture_buttons_table<2> t{};
};

TEST_F(buttons_test, looks_follow_the_selection_and_the_hover)
{
    int32_t selected = 1;
    t.head.selected = &selected;
    open(item_picture_buttons, &t);
    EXPECT_EQ(t.head.hover, -1);
    update(item_picture_buttons, &t);
    EXPECT_EQ(at(8 + 0, 4 + 0), sheet_pixel(0, 0));   // button 0: normal look
    EXPECT_EQ(at(8 + 30, 4 + 0), sheet_pixel(10, 10)); // button 1: on look at its destination

    input(item_picture_buttons, &t, hover(8 + 2, 4 + 9));
    EXPECT_EQ(t.head.hover, 0);
    update(item_picture_buttons, &t);
    EXPECT_EQ(at(8 + 0, 4 + 0), sheet_pixel(0, 20)); // hovered look
    input(item_picture_buttons, &t, press(8 + 31, 4 + 1));
    EXPECT_EQ(selected, 1);
    input(item_picture_buttons, &t, press(8 + 9, 4 + 9));
    EXPECT_EQ(selected, 0);
    update(item_picture_buttons, &t);
    EXPECT_EQ(at(8 + 0, 4 + 0), sheet_pixel(0, 30)); // on and hovered
    EXPECT_EQ(at(8 + 30, 4 + 0), sheet_pixel(10, 0));
    input(item_picture_buttons, &t, press(8 + 10, 4 + 0)); // between the buttons
    EXPECT_EQ(t.head.hover, -1);
    EXPECT_EQ(selected, 0);
}

TEST_F(buttons_test, callbacks_without_a_selection)
{
    lit_button = 0;
    clicks.clear();
    open(item_picture_buttons, &t);
    update(item_picture_buttons, &t);
    EXPECT_EQ(at(8 + 0, 4 + 0), sheet_pixel(0, 10));
    input(item_picture_buttons, &t, press(8 + 39, 4 + 9));
    input(item_picture_buttons, &t, hover(8 + 35, 4 + 5));
    EXPECT_EQ(clicks, (std::vector<int32_t>{1}));
    // Drawn only when its look changes: paint over it and update again.
    update(item_picture_buttons, &t);
    update(item_picture_buttons, &t);
    screen.set_pixel(8 * col + 8 + 30, 8 * row + 4, 0x123456);
    update(item_picture_buttons, &t);
    EXPECT_EQ(at(8 + 30, 4 + 0), 0x123456u);
    lit_button = 1;
    update(item_picture_buttons, &t);
    EXPECT_EQ(at(8 + 30, 4 + 0), sheet_pixel(10, 30)); // on and hovered
}

} // namespace
