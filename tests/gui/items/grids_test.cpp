// The cell grid (type 22) and the position handle (type 26): which cells are drawn when and
// with what, clicks of both buttons, and grabbing, dragging and jumping the handle.
#include "tests/gui/items/item_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// ---- Cell grid -------------------------------------------------------------------------------

std::vector<std::string> calls;
int32_t hot = -1; // the cell hit reports

int32_t exists(int32_t cell)
{
    return cell != 4;
}
int32_t hit(int32_t cell, int32_t x, int32_t y)
{
    calls.push_back("hit " + std::to_string(cell) + " " + std::to_string(x) + "," + std::to_string(y));
    return cell == hot ? 7 : 0;
}
void draw(int32_t cell, int32_t in_use, int32_t x, int32_t y, int32_t hovered)
{
    calls.push_back("draw " + std::to_string(cell) + " " + std::to_string(in_use) + " " + std::to_string(x) + "," +
                    std::to_string(y) + " " + std::to_string(hovered));
}
void click(int32_t cell, int32_t hit_result, int32_t button)
{
    calls.push_back("click " + std::to_string(cell) + " " + std::to_string(hit_result) + " " +
                    std::to_string(button));
}

std::vector<std::string> draws_only()
{
    std::vector<std::string> out;
    for (const std::string &c : calls)
        if (c.rfind("draw", 0) == 0)
            out.push_back(c);
    return out;
}

class cell_grid_test : public item_test {
protected:
    cell_grid_test()
    {
        // 3 x 2 cells, 10 x 8 pixels apart from (4, 2); origin cell (2, 1) = pixel (16, 8).
        col = 2;
        row = 1;
        d = {3, 2, 4, 2, exists, 10, 8, draw, click, hit, "", 0, 0, 0};
        calls.clear();
        hot = -1;
    }
    cell_grid_item d{};
};

TEST_F(cell_grid_test, full_redraw_then_only_the_hovered_cells)
{
    hot = 1;
    open(item_cell_grid, &d);
    update(item_cell_grid, &d);
    // Every cell with absolute pixels, in use or not, with what hit says (7 for the hot cell).
    const std::vector<std::string> full = {
        "draw 0 1 20,10 0", "draw 1 1 30,10 7", "draw 2 1 40,10 0",
        "draw 3 1 20,18 0", "draw 4 0 30,18 0", "draw 5 1 40,18 0",
    };
    EXPECT_EQ(draws_only(), full);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "hit 5 40,18"), calls.end());
    calls.clear();
    update(item_cell_grid, &d); // the second of redraw_count passes
    EXPECT_EQ(draws_only(), full);
    EXPECT_EQ(d.hover, -1);
    EXPECT_EQ(d.previous_hover, -1);
    calls.clear();
    update(item_cell_grid, &d);
    EXPECT_TRUE(calls.empty());

    // Input asks hit with item-relative pixels; the hovered cell is drawn on its own.
    hot = 2;
    input(item_cell_grid, &d, hover(25, 3));
    EXPECT_EQ(calls.front(), "hit 0 4,2");
    EXPECT_EQ(d.hover, 2);
    calls.clear();
    update(item_cell_grid, &d);
    EXPECT_EQ(draws_only(), std::vector<std::string>{"draw 2 1 40,10 1"});
    update(item_cell_grid, &d);
    // Moving to another cell draws it hovered and the former one plain.
    hot = 5;
    input(item_cell_grid, &d, hover(25, 11));
    EXPECT_EQ(d.hover, 5);
    EXPECT_EQ(d.previous_hover, 2);
    calls.clear();
    update(item_cell_grid, &d);
    EXPECT_EQ(draws_only(), (std::vector<std::string>{"draw 5 1 40,18 1", "draw 2 1 40,10 0"}));
    update(item_cell_grid, &d);
    EXPECT_EQ(d.previous_hover, -1);
    // Leaving every cell: the former cell is drawn plain.
    hot = -1;
    gui_state.capture_active = 1;
    input(item_cell_grid, &d, hover(0, 0));
    EXPECT_EQ(d.hover, -1);
    EXPECT_EQ(d.previous_hover, 5);
    EXPECT_EQ(gui_state.capture_active, 0);
    calls.clear();
    update(item_cell_grid, &d);
    EXPECT_EQ(draws_only(), std::vector<std::string>{"draw 5 1 40,18 0"});
}

TEST_F(cell_grid_test, clicks_of_both_buttons_reach_the_first_hit_cell)
{
    open(item_cell_grid, &d);
    update(item_cell_grid, &d);
    update(item_cell_grid, &d);
    hot = 3;
    calls.clear();
    input(item_cell_grid, &d, press(5, 9));
    mouse right = hover(5, 9);
    right.pressed2 = right.held2 = true;
    input(item_cell_grid, &d, right);
    std::vector<std::string> clicks;
    for (const std::string &c : calls)
        if (c.rfind("click", 0) == 0)
            clicks.push_back(c);
    EXPECT_EQ(clicks, (std::vector<std::string>{"click 3 7 0", "click 3 7 1"}));
    // A cell not in use is never hit.
    hot = 4;
    calls.clear();
    input(item_cell_grid, &d, press(15, 9));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "click 4 7 0"), 0);
    // While a redraw runs, clicks still reach the cell but the hover does not move.
    open(item_cell_grid, &d);
    hot = 0;
    calls.clear();
    input(item_cell_grid, &d, press(5, 3));
    EXPECT_EQ(calls.back(), "click 0 7 0");
    EXPECT_EQ(d.hover, -11);
}

// ---- Position handle -------------------------------------------------------------------------

int32_t position = 50;
bool jump = false;
std::vector<std::string> handle_calls;

int32_t handle_get(int32_t)
{
    return position;
}
void handle_set(int32_t p, int32_t width)
{
    handle_calls.push_back("set " + std::to_string(p) + " " + std::to_string(width));
    position = p;
}
void handle_draw(int32_t x, int32_t y)
{
    handle_calls.push_back("draw " + std::to_string(x) + "," + std::to_string(y));
}
int32_t handle_grab_ok(int32_t p, int32_t)
{
    return gui_event.x >= p - 4 && gui_event.x <= p + 4;
}
int32_t handle_jump_ok()
{
    return jump;
}

class handle_test : public item_test {
protected:
    handle_test()
    {
        d = {0, 100, handle_get, handle_set, handle_draw, handle_grab_ok, handle_jump_ok, "", 0, 0, 0};
        position = 50;
        jump = false;
        handle_calls.clear();
    }
    position_handle_item d{};
};

TEST_F(handle_test, drawn_every_update_at_its_position)
{
    open(item_position_handle, &d);
    update(item_position_handle, &d);
    update(item_position_handle, &d);
    position = -1;
    update(item_position_handle, &d);
    EXPECT_EQ(handle_calls, (std::vector<std::string>{"draw 66,24", "draw 66,24"}));
    EXPECT_EQ(d.last_position, -1);
}

TEST_F(handle_test, grab_drag_and_release)
{
    open(item_position_handle, &d);
    update(item_position_handle, &d);
    handle_calls.clear();
    input(item_position_handle, &d, press(30, 0)); // far from the handle: no grab
    EXPECT_EQ(gui_state.capture_active, 0);
    input(item_position_handle, &d, press(52, 3));
    EXPECT_EQ(gui_state.capture_active, 1);
    EXPECT_EQ(d.grab_x, 52);
    EXPECT_EQ(d.dragging, 1);
    struct step {
        int32_t x;
        const char *set;
    };
    // From the grab: q = x + 50 - 52; beyond the line's ends the handle sits at an end.
    const step steps[] = {{60, "set 58 100"}, {10, "set 8 100"}, {-5, "set 0 100"}, {150, "set 99 100"},
                          {2, "set 0 100"}};
    for (const step &s : steps) {
        handle_calls.clear();
        update(item_position_handle, &d); // while dragging the grab position stays
        input(item_position_handle, &d, drag(s.x, 40));
        EXPECT_EQ(handle_calls.back(), s.set) << s.x;
    }
    // q = 0 + 50 - 52 lies before the line: no set at all.
    handle_calls.clear();
    input(item_position_handle, &d, drag(0, 0));
    EXPECT_TRUE(handle_calls.empty());
    input(item_position_handle, &d, hover(0, 0));
    EXPECT_EQ(gui_state.capture_active, 0);
    EXPECT_EQ(d.dragging, 0);
    // A handle that disappears ends the drag.
    update(item_position_handle, &d);
    input(item_position_handle, &d, press(position, 0));
    EXPECT_EQ(gui_state.capture_active, 1);
    position = -1;
    input(item_position_handle, &d, drag(5, 0));
    EXPECT_EQ(gui_state.capture_active, 0);
}

TEST_F(handle_test, click_jumps_where_the_owner_allows)
{
    open(item_position_handle, &d);
    update(item_position_handle, &d);
    jump = true;
    input(item_position_handle, &d, press(30, 0));
    EXPECT_EQ(handle_calls.back(), "set 30 100");
    EXPECT_EQ(d.last_position, 30);
    EXPECT_EQ(gui_state.capture_active, 1); // and the handle under the mouse is grabbed
    input(item_position_handle, &d, hover(30, 0));
    // No jump gate (null): a click far away does nothing.
    d.jump_ok = nullptr;
    handle_calls.clear();
    input(item_position_handle, &d, press(80, 0));
    EXPECT_TRUE(handle_calls.empty());
}

} // namespace
