// The menu bar: titles, drop-downs and cascades drawn and erased in the text grid, and the
// held button opening titles and highlighting items.
#include "gui/items/items.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FILE (open, a separator, recent, quit) and EDIT (cut, paste); "recent" opens the cascade
// RECENT (a.crs, b.crs), whose "b.crs" opens MORE (x).
const menu_item bar_file_items[] = {{"open", nullptr}, {"-", nullptr}, {"recent", "rec"}, {"quit", nullptr}, {}};
const menu_item edit_items[] = {{"cut", nullptr}, {"paste", nullptr}, {}};
const menu_item bar_recent_items[] = {{"a.crs", nullptr}, {"b.crs", "more"}, {}};
const menu_item more_items[] = {{"x", nullptr}, {}};

class menu_bar_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};
    gui_test_panel window;
    menu_entry file = {"FILE", nullptr, nullptr, 0, -1, bar_file_items};
    menu_entry edit = {"EDIT", nullptr, nullptr, 0, -1, edit_items};
    menu_entry recent = {"RECENT", nullptr, "rec", 0, -1, bar_recent_items};
    menu_entry more = {"MORE", nullptr, "more", 0, -1, more_items};
    menu_entry *const entries[5] = {&file, &edit, &recent, &more, nullptr};
    menu_bar_item bar = {nullptr, nullptr, 0, 0, entries};

    // The bar at cell (1, 1), pixel (8, 8).
    void SetUp() override
    {
        gui_event = {};
        panel_create(&window.p, "MENU", 0, 0, 40, 30);
        panel_register(&window.p);
        panel_add_item(&window.p, 1, 1, &bar, item_menu_bar);
    }

    // A mouse event at (x, y) relative to the bar, button 1 held (and pressed).
    static void mouse(int32_t x, int32_t y, uint8_t held, uint8_t pressed = 0)
    {
        gui_route_mouse(8 + x, 8 + y, held, pressed);
    }
};

// A horizontal bar: the titles in row 0, the open title's drop-down below it, the cascade of
// the highlighted item right of the drop-down on that item's row; moving to another title
// erases them all, pressing on the open title closes it.
TEST_F(menu_bar_test, horizontal_open_highlight_cascade_and_close)
{
    const std::string closed_bar = "1:   FILE  EDIT|" + gui_empties(1) + gui_repeat("20", 12) + gui_empties(7) + "\n";
    panel_open(&window.p);
    EXPECT_EQ(gui_cells_dump(0, 0, 20, 12), closed_bar);

    mouse(10, 3, 0, 0); // not held: nothing
    gui_panels_update();
    EXPECT_EQ(bar.open_entry, nullptr);

    mouse(10, 3, 1, 1); // the title FILE is x 0..47
    EXPECT_EQ(bar.open_entry, &file);
    gui_panels_update();
    const std::string box = gui_empties(1) + gui_repeat("10", 8) + gui_empties(11);
    EXPECT_EQ(gui_cells_dump(0, 0, 20, 12),
              "1:   FILE  EDIT|" + gui_empties(1) + gui_repeat("14", 6) + gui_repeat("20", 6) + gui_empties(7) + "\n" +
                  "2: |" + box + "\n" +
                  "3:   open|" + box + "\n" +
                  "4:  " + gui_repeat("~196~", 8) + "|" + box + "\n" +
                  "5:   recent|" + box + "\n" +
                  "6:   quit|" + box + "\n" +
                  "7: |" + box + "\n");

    // Held over "recent" (item 2: y 32..40, x 0..64); the separator cannot be highlighted.
    mouse(20, 28, 1);
    EXPECT_EQ(file.highlighted, -1);
    EXPECT_EQ(bar.changed, 0);
    mouse(20, 35, 1);
    EXPECT_EQ(file.highlighted, 2);
    EXPECT_EQ(bar.changed, 1);
    gui_panels_update();
    EXPECT_EQ(bar.changed, 0);
    const std::string with_cascade = gui_empties(1) + gui_repeat("10", 15) + gui_empties(4);
    EXPECT_EQ(gui_cells_dump(0, 5, 20, 4),
              "5:   RECENT|" + gui_empties(1) + gui_repeat("f7", 8) + gui_repeat("10", 7) + gui_empties(4) + "\n" +
                  "6:   quit    a.crs|" + with_cascade + "\n" +
                  "7: " + gui_blanks(10) + "b.crs|" + with_cascade + "\n" +
                  "8: |" + gui_empties(9) + gui_repeat("10", 7) + gui_empties(4) + "\n");

    // The cascade's item b.crs (y 48..56, x 64..120) opens MORE on its row, right of it.
    mouse(70, 50, 1);
    EXPECT_EQ(recent.highlighted, 1);
    gui_panels_update();
    EXPECT_EQ(gui_row_text(10, 7, 10), "B.CRS");
    EXPECT_EQ(gui_row_attrs(9, 7, 10), gui_repeat("f7", 7) + gui_repeat("10", 3));
    EXPECT_EQ(gui_row_text(16, 8, 3), " x");

    // Moving with the button held onto EDIT (x 48..95) opens it and clears every highlight.
    mouse(60, 4, 1);
    EXPECT_EQ(bar.open_entry, &edit);
    EXPECT_EQ(std::make_tuple(file.highlighted, recent.highlighted), std::make_tuple(-1, -1));
    gui_panels_update();
    const std::string edit_box = gui_empties(7) + gui_repeat("10", 7) + gui_empties(6);
    EXPECT_EQ(gui_cells_dump(0, 0, 20, 12),
              "1:   FILE  EDIT|" + gui_empties(1) + gui_repeat("20", 6) + gui_repeat("14", 6) + gui_empties(7) + "\n" +
                  "2: |" + edit_box + "\n" +
                  "3: " + gui_blanks(8) + "cut|" + edit_box + "\n" +
                  "4: " + gui_blanks(8) + "paste|" + edit_box + "\n" +
                  "5: |" + edit_box + "\n");

    // A press on the open title closes it.
    mouse(60, 4, 1, 1);
    EXPECT_EQ(bar.open_entry, nullptr);
    gui_panels_update();
    EXPECT_EQ(gui_cells_dump(0, 0, 20, 12), closed_bar);

    // A press on a closed title opens it; closing the item clears the titles and the menu.
    mouse(0, 0, 1, 1);
    gui_panels_update();
    panel_item_hide(&window.p, &bar);
    EXPECT_EQ(gui_cells_dump(0, 0, 20, 12), "");
}

// A vertical bar: a box with one title a row, the drop-down right of the box from its top
// row and the cascade right of the drop-down on the same top row; closing clears the box.
TEST_F(menu_bar_test, vertical)
{
    bar.vertical = 1;
    panel_open(&window.p);
    const std::string bar_box = gui_empties(1) + gui_repeat("20", 6);
    EXPECT_EQ(gui_cells_dump(0, 0, 7, 12),
              "1: |" + bar_box + "\n" +
                  "2:   FILE|" + bar_box + "\n" +
                  "3:   EDIT|" + bar_box + "\n" +
                  "4: |" + bar_box + "\n");

    // Title 0 is x 0..47, y 8..15.
    mouse(47, 15, 1, 1);
    mouse(20, 35, 1); // item 2 of the drop-down at x 48..112, y 24..32: not here
    EXPECT_EQ(file.highlighted, -1);
    mouse(48, 30, 1);
    EXPECT_EQ(file.highlighted, 2);
    gui_panels_update();
    EXPECT_EQ(gui_row_text(1, 2, 6), " FILE");
    EXPECT_EQ(gui_row_attrs(1, 2, 6), "10" + gui_repeat("13", 4) + "10");
    // Drop-down at (6, 0) of the bar: item 2 on its row 3; RECENT at (14, 0).
    EXPECT_EQ(gui_row_text(8, 4, 7), "RECENT");
    EXPECT_EQ(gui_row_attrs(7, 4, 8), gui_repeat("f7", 8));
    EXPECT_EQ(gui_row_text(15, 2, 6), " a.crs");
    EXPECT_EQ(gui_row_attrs(15, 1, 7), gui_repeat("10", 7));

    panel_item_hide(&window.p, &bar);
    EXPECT_EQ(gui_row_text(0, 1, 7), "");
    EXPECT_EQ(gui_row_text(0, 3, 7), "");
}

// Cascades that hang from each other in a ring are drawn, erased and tested a bounded number
// of times.
TEST_F(menu_bar_test, cascade_ring_ends)
{
    static const menu_item ring_a[] = {{"to b", "b"}, {}};
    static const menu_item ring_b[] = {{"to a", "a"}, {}};
    static const menu_item top_items[] = {{"go", "a"}, {}};
    menu_entry top = {"TOP", nullptr, nullptr, 0, 0, top_items};
    menu_entry a = {"A", nullptr, "a", 0, 0, ring_a};
    menu_entry b = {"B", nullptr, "b", 0, 0, ring_b};
    menu_entry *const ring[] = {&top, &a, &b, nullptr};
    menu_bar_item looped = {&top, nullptr, 0, 0, ring};
    gui_test_panel own;
    panel_create(&own.p, "RING", 0, 0, 40, 30);
    panel_register(&own.p);
    panel_add_item(&own.p, 0, 0, &looped, item_menu_bar);
    window.p.shown = 0;
    panel_open(&own.p);
    gui_panels_update();
    mouse(200, 200, 1);
    looped.changed = 1;
    gui_panels_update();
    EXPECT_EQ(gui_row_text(1, 2, 4), "GO");
}

} // namespace
