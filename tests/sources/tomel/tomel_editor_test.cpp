// The tomel editor: the cursor and brush, item selection, the commands, the object commands
// and moves, the palette pickers, the reset of a second deck, and the panel's table.
#include "gui/panel.h"
#include "tests/sources/tomel/tomel_fixture.h"

#include <cstring>
#include <string>

namespace {

// Drives the editor through its setters and commands and reads the result back from the shared
// world grid and the working state. The cursor cell is a preview: the brush is written there at
// once, while the cell it covers is kept in the state and put back when the cursor moves on,
// unless a command has changed what is kept. Object commands scan the world by linear index x +
// 256 y + 65536 z, so the order of cells matters to item numbers and repeated copies. The panel
// test comes last and checks that its items reach the same setters, callbacks and fields.
class TomelEditor : public TomelWorld {};

TEST_F(TomelEditor, ABrushLeavesNothingBehindUntilItIsAdded)
{
    // Moving one coordinate does two writes: the cell left behind gets its saved content back,
    // here an empty one, and the brush goes into the cell at (10, 128, 128).
    tomel_cursor_set_x(10);
    EXPECT_EQ(at(128, 128, 128).object, 0);
    EXPECT_EQ(at(10, 128, 128).object, 1); // the brush: object 1, 1 x 1 x 1
    EXPECT_EQ(working().cursor_index, tomel_index(10, 128, 128));
    // A brush setter rewrites the cell under the cursor at once, so the new size shows in the
    // world before anything is added.
    tomel_brush_set_size_y(7);
    tomel_brush_set_colour(4);
    EXPECT_EQ(at(10, 128, 128).size_y, 7.0f);
    EXPECT_EQ(at(10, 128, 128).colour, 4);
    tomel_cursor_set_y(20);
    EXPECT_EQ(at(10, 128, 128).object, 0);
    EXPECT_EQ(at(10, 20, 128).object, 1);

    // After add, the next cursor move leaves the brush standing instead of restoring the old cell.
    tomel_editor_command(tomel_cmd_add);
    tomel_cursor_set_z(0);
    const tomel_cell &kept = at(10, 20, 128);
    EXPECT_EQ(kept.object, 1);
    EXPECT_EQ(kept.size_y, 7.0f);
    EXPECT_EQ(kept.colour, 4);
    EXPECT_EQ(at(10, 20, 0).object, 1);
    // One cell is the added one at z = 128 and the other is the live brush at z = 0, which counts
    // as a world cell as long as the cursor stands there.
    EXPECT_EQ(count_of(1), 2);
}

TEST_F(TomelEditor, EditCarriesASelectedCellToTheNextCursorPlace)
{
    // The arguments after the position are object, the three sizes, colour, shade, tag and
    // reserved, so this cell is object 4 with sizes 3, 4, 5, colour 6, shade 2, tag 9 and reserved
    // 11.
    put(50, 60, 70, 4, 3, 4, 5, 6, 2, 9, 11);
    // Selecting an object takes the cursor to its first cell and loads that cell's fields into the
    // brush. The reserved value has no brush field checked here; it is found in the saved cell.
    tomel_object_select(4);
    const tomel_state &w = working();
    EXPECT_EQ(w.cursor_x, 50);
    EXPECT_EQ(w.cursor_y, 60);
    EXPECT_EQ(w.cursor_z, 70);
    EXPECT_EQ(w.brush_size_x, 3);
    EXPECT_EQ(w.brush_size_z, 5);
    EXPECT_EQ(w.brush_colour, 6);
    EXPECT_EQ(w.brush_shade, 2);
    EXPECT_EQ(w.brush_tag, 9);
    EXPECT_EQ(w.saved_cell.reserved, 11u);

    // Edit lifts the cell: its object number is cleared in the saved copy while the brush keeps
    // the values, so the next move empties the old place and carries the cell along. Without the
    // add that follows, the cell would vanish from the world once the cursor left again.
    tomel_editor_command(tomel_cmd_edit);
    tomel_cursor_set_x(51);
    EXPECT_EQ(at(50, 60, 70).object, 0);
    EXPECT_EQ(at(50, 60, 70).reserved, 11u); // put back as saved, only emptied
    tomel_editor_command(tomel_cmd_add);
    tomel_cursor_set_x(52);
    const tomel_cell &moved = at(51, 60, 70);
    EXPECT_EQ(moved.object, 4);
    EXPECT_EQ(moved.size_y, 4.0f);
    EXPECT_EQ(moved.colour, 6);
    EXPECT_EQ(moved.shade, 2);
    EXPECT_EQ(moved.tag, 9);
}

TEST_F(TomelEditor, ItemSelectionAndDeletion)
{
    // Item numbers follow the linear index, not the order of the puts: (4, 0, 0) is index 4 and so
    // item 0, while (9, 9, 0) is 9 + 9 x 256 = 2313 and so item 1.
    put(4, 0, 0, 3, 2, 2, 2, 1);
    put(9, 9, 0, 3, 5, 6, 7, 8);
    tomel_object_select(3);
    tomel_item_select(1);
    EXPECT_EQ(working().cursor_index, tomel_index(9, 9, 0));
    EXPECT_EQ(working().item, 1);
    EXPECT_EQ(working().brush_size_y, 6);
    tomel_item_select(5); // fewer cells: the first, item 0
    EXPECT_EQ(working().cursor_index, tomel_index(4, 0, 0));
    EXPECT_EQ(working().item, 0);
    // Selection does not move the world: no brush was written.
    EXPECT_EQ(count_of(3), 2);

    // Del removes the selected cell and then selects what is left of the same object, so a second
    // del needs no new selection.
    tomel_editor_command(tomel_cmd_del);
    EXPECT_EQ(at(4, 0, 0).object, 0);
    EXPECT_EQ(working().cursor_index, tomel_index(9, 9, 0));
    // Deleting the last cell leaves the cursor there with the deleted cell's values.
    tomel_editor_command(tomel_cmd_del);
    EXPECT_EQ(count_of(3), 0);
    EXPECT_EQ(working().cursor_index, tomel_index(9, 9, 0));
    EXPECT_EQ(working().brush_size_z, 7);
    EXPECT_EQ(working().brush_colour, 8);
    EXPECT_EQ(working().item, 0);
    EXPECT_EQ(working().brush_object, 3);
}

TEST_F(TomelEditor, SetColourAndAllRecolourAndReshadeTheBrushObject)
{
    put(1, 1, 1, 2);
    put(2, 2, 2, 2);
    put(3, 3, 3, 6);
    // The brush fields are set directly because the setters would also write the brush into the
    // world under the cursor, adding a cell to object 2.
    working().brush_object = 2;
    working().brush_colour = 17;
    working().brush_shade = 9;
    tomel_editor_command(tomel_cmd_set_colour);
    tomel_editor_command(tomel_cmd_set_shade);
    for (const tomel_cell *c : {&at(1, 1, 1), &at(2, 2, 2)}) {
        EXPECT_EQ(c->colour, 17);
        EXPECT_EQ(c->shade, 9);
    }
    // Object 6 does not match the brush object, so both recolouring commands must pass it by.
    EXPECT_EQ(at(3, 3, 3).colour, 0);
    EXPECT_EQ(at(3, 3, 3).shade, 0);
}

TEST_F(TomelEditor, ObjectCopiesRunAlongTheLinearIndex)
{
    // Directions come in pairs, minus before plus: 0 and 1 for x, 2 and 3 for y, 4 and 5 for z.
    // The copy adds distance times 1, 256 or 65536 to the linear index and wraps at 16777216. For
    // example (255, 3, 0) is index 1023, and one step of x+ gives 1024, which is (0, 4, 0).
    struct {
        const char *what;
        int32_t x, y, z;     // the source cell of object 1
        uint8_t direction;
        int32_t distance;
        int32_t tx, ty, tz;  // where the copy of object 2 lands
    } cases[] = {
        {"x+ past the row's end", 255, 3, 0, 1, 1, 0, 4, 0},
        {"x- into the previous row", 0, 3, 0, 0, 2, 254, 2, 0},
        {"y+ into the next layer", 7, 255, 4, 3, 1, 7, 0, 5},
        {"y- by 10", 7, 20, 4, 2, 10, 7, 10, 4},
        {"z+ past the last cell", 255, 255, 255, 5, 1, 255, 255, 0},
        {"z- below the first cell", 0, 0, 0, 4, 1, 0, 0, 255},
        {"x+ by 128", 100, 0, 9, 1, 128, 228, 0, 9},
    };
    for (const auto &c : cases) {
        put(c.x, c.y, c.z, 1, 3, 4, 5, 6, 7, 8, 9);
        working().copy_source = 1;
        working().copy_target = 2;
        working().copy_direction = c.direction;
        working().copy_distance = c.distance;
        tomel_object_replace(0);
        const tomel_cell &to = at(c.tx, c.ty, c.tz);
        EXPECT_EQ(to.object, 2) << c.what;
        EXPECT_EQ(to.size_y, 4.0f) << c.what;
        EXPECT_EQ(to.tag, 8) << c.what;
        EXPECT_EQ(to.reserved, 9u) << c.what;
        EXPECT_EQ(at(c.x, c.y, c.z).object, 1) << c.what;
        EXPECT_EQ(count_of(2), 1) << c.what;
        // Both ends are emptied so that the next case starts with no object 2 and its count of one
        // stays meaningful.
        clear(c.x, c.y, c.z);
        clear(c.tx, c.ty, c.tz);
    }

    // Distance 0 relabels; merge relabels; obj-del empties but keeps the other fields.
    tomel_world_clear();
    // Source 1 and target 2 are still set from the last case. With distance 0 the copy lands on
    // its own source cell, which therefore ends up as object 2 and is no longer object 1.
    put(1, 1, 1, 1);
    working().copy_distance = 0;
    tomel_object_replace(0);
    EXPECT_EQ(at(1, 1, 1).object, 2);
    working().copy_source = 2;
    working().copy_target = 5;
    tomel_object_replace(1);
    EXPECT_EQ(at(1, 1, 1).object, 5);
    working().copy_source = 5;
    tomel_object_replace(2);
    EXPECT_EQ(at(1, 1, 1).object, 0);
    EXPECT_EQ(at(1, 1, 1).size_x, 1.0f);
}

TEST_F(TomelEditor, ACopyOntoItsOwnObjectRepeatsToTheEndOfTheWorld)
{
    put(0, 0, 0, 1);
    working().copy_source = working().copy_target = 1;
    working().copy_direction = 1; // x+
    working().copy_distance = 100;
    // The scan runs upwards and finds each fresh copy as a new source further on, so a single call
    // fills the world at steps of 100.
    tomel_object_replace(0);
    // Cells 0, 100, ..., 16777200, and the copy of the last wrapped round to 84, behind the
    // scan: 167774 of them.
    EXPECT_EQ(tomel_object_cell_nth(1, 1), 84);
    // Item numbers start at 0. Multiples of 100 up to 16777200 give 167773 cells and the wrapped
    // one at 84 makes 167774, so the last item is 167773 and the next request returns -1.
    EXPECT_EQ(tomel_object_cell_nth(1, 167773), 16777200);
    EXPECT_EQ(tomel_object_cell_nth(1, 167774), -1);
    EXPECT_EQ(tomel_world[16777100].object, 1);
    EXPECT_EQ(tomel_world[50].object, 0);
}

TEST_F(TomelEditor, MovesShiftAnObjectAlongOneAxisWithinItsRow)
{
    // The move number uses the same order as the copy directions, and step8 turns a step of 1 into
    // a step of 8: move 0 goes to x = 99 without it and to x = 92 with it.
    struct {
        int32_t index;
        uint8_t step8;
        int32_t tx, ty, tz; // from (100, 100, 100)
    } cases[] = {
        {0, 0, 99, 100, 100},  {1, 0, 101, 100, 100}, {2, 0, 100, 99, 100}, {3, 0, 100, 101, 100},
        {4, 0, 100, 100, 99},  {5, 0, 100, 100, 101}, {0, 1, 92, 100, 100}, {1, 1, 108, 100, 100},
        {2, 1, 100, 92, 100},  {3, 1, 100, 108, 100}, {4, 1, 100, 100, 92},  {5, 1, 100, 100, 108},
    };
    // A move takes its object from copy_source, the field that the copy commands use too.
    working().copy_source = 3;
    for (const auto &c : cases) {
        put(100, 100, 100, 3, 2, 2, 2, 0, 0, 44);
        put(c.tx, c.ty, c.tz, 7); // whatever stands there is replaced
        working().step8 = c.step8;
        tomel_object_move(c.index);
        EXPECT_EQ(at(c.tx, c.ty, c.tz).object, 3) << c.index << " " << int(c.step8);
        EXPECT_EQ(at(c.tx, c.ty, c.tz).tag, 44) << c.index;
        EXPECT_EQ(at(100, 100, 100).object, 0) << c.index;
        EXPECT_EQ(at(100, 100, 100).tag, 44) << c.index; // the source keeps its other fields
        // An upward move could meet the cell again at its new place and carry it on; a count of
        // one at the expected target rules that out.
        EXPECT_EQ(count_of(3), 1) << c.index; // moved once, and the cell of 7 replaced
        clear(100, 100, 100);
        clear(c.tx, c.ty, c.tz);
    }

    // Against a face of the grid the object collapses; nothing crosses into the next row.
    working().step8 = 0;
    tomel_world_clear();
    // The tags tell the cells apart after the move. The cell from x = 254 takes the place of the
    // one at 255, so tag 1 survives there and tag 2 is lost, while (0, 9, 9) has room and moves to
    // x = 1.
    put(254, 5, 5, 3, 1, 1, 1, 0, 0, 1);
    put(255, 5, 5, 3, 1, 1, 1, 0, 0, 2);
    put(0, 9, 9, 3, 1, 1, 1, 0, 0, 3);
    tomel_object_move(1); // x+
    EXPECT_EQ(count_of(3), 2);
    EXPECT_EQ(at(255, 5, 5).tag, 1);
    EXPECT_EQ(at(254, 5, 5).object, 0);
    // This is where a plain index step from (255, 5, 5) would land, so it must stay empty; moves
    // stop at the face where copies run on into the next row.
    EXPECT_EQ(at(0, 6, 5).object, 0);
    EXPECT_EQ(at(1, 9, 9).object, 3);
    tomel_world_clear();
    put(5, 0, 5, 3, 1, 1, 1, 0, 0, 1);
    put(5, 1, 5, 3, 1, 1, 1, 0, 0, 2);
    tomel_object_move(2); // y-
    EXPECT_EQ(count_of(3), 1);
    EXPECT_EQ(at(5, 0, 5).tag, 2);
}

TEST_F(TomelEditor, ThePickersEditOnePaletteEntry)
{
    tomel_state &w = working();
    EXPECT_EQ(w.picker[1][0], 128); // entry 0 after the reset
    EXPECT_EQ(w.picker[2][1], 0);
    const int32_t colours[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 300}};
    // The pickers are indexed by shade and then channel, the palette by shade, entry and channel.
    // Filling the pickers directly does what the panel's pickers do through their bound pointers.
    std::memcpy(w.picker, colours, sizeof colours);
    w.edit_entry = 9;
    // Reading the entry number also stores: the getter copies the three pickers into the palette
    // at edit_entry before it returns. Since edit_entry was changed directly, the pickers were not
    // reloaded, and their new colours go to entry 9.
    EXPECT_EQ(tomel_palette_entry_get(), 9);
    EXPECT_EQ(w.palette[0][9][0], 1);
    EXPECT_EQ(w.palette[1][9][2], 6);
    EXPECT_EQ(w.palette[2][9][2], 44); // the low byte of 300
    EXPECT_EQ(w.palette[0][8][0], 255);

    // The setter works the other way and loads the pickers from the chosen entry. Going back to 9
    // afterwards therefore shows 44, the stored byte, and not the 300 typed earlier.
    tomel_palette_entry_set(0);
    EXPECT_EQ(w.edit_entry, 0);
    EXPECT_EQ(w.picker[0][0], 255);
    EXPECT_EQ(w.picker[1][2], 0);
    tomel_palette_entry_set(9);
    EXPECT_EQ(w.picker[2][2], 44);
}

TEST_F(TomelEditor, ResetFillsTheDefaults)
{
    // A non-zero pattern is laid over the working state first, so that a field the reset forgot
    // could not pass for a zero default.
    std::memset(&tomel_working, 0x5A, sizeof tomel_working);
    tomel_world_clear();
    deck.reset();
    const tomel_state &w = deck.instance_as<tomel_state>();
    EXPECT_EQ(w.scale, 8.0f);
    // Joined by a bitwise or, the fields give 0 just when each of them is 0.
    EXPECT_EQ(w.red_level | w.view_x | w.view_y | w.item | w.brush_colour | w.copy_distance | w.edit_entry, 0);
    EXPECT_EQ(w.cursor_x + w.cursor_y + w.cursor_z, 3 * 128);
    // The sum above could hide unequal coordinates; the packed index, with 8 bits for each axis,
    // pins each of them to 128.
    EXPECT_EQ(w.cursor_index, 128 | 128 << 8 | 128 << 16);
    EXPECT_EQ(w.brush_size_x + w.brush_size_y + w.brush_size_z, 3);
    EXPECT_EQ(w.brush_object, 1);
    EXPECT_EQ(w.copy_source, 1);
    EXPECT_EQ(w.copy_target, 1);
    EXPECT_EQ(w.copy_direction, 0);
    EXPECT_EQ(w.step8, 0);
    for (int e = 0; e < 32; ++e) {
        EXPECT_EQ(w.palette[0][e][1], 255);
        EXPECT_EQ(w.palette[1][e][0], 128);
        EXPECT_EQ(w.palette[1][e][2], 0);
        EXPECT_EQ(w.palette[2][e][0], 255);
    }
    // The defaults fill entries 0 to 31, and entry 32, the first one past them, stays zero.
    EXPECT_EQ(w.palette[0][32][0] | w.palette[2][32][2], 0);
    EXPECT_EQ(w.picker[0][2], 255);
    // The cursor cell is written empty: the brush object was still 0.
    EXPECT_EQ(at(128, 128, 128).object, 0);
    // The sizes of 1 were already in the brush when the reset wrote this cell, while the object
    // number 1 was set after that.
    EXPECT_EQ(at(128, 128, 128).size_x, 1.0f);
}

TEST_F(TomelEditor, ASecondDecksResetKeepsTheCellUnderTheCursor)
{
    ASSERT_TRUE(deck.load("tomel"));
    // The cell stands where a reset puts the cursor. The first reset saves it and writes an empty
    // brush over it, so if the second reset simply saved what it found there, object 5 would be
    // lost.
    put(128, 128, 128, 5, 2, 3, 4, 6);
    deck.reset();
    source_deck second(env, tomel_proc, 1);
    second.reset();
    tomel_cursor_set_x(0); // the saved cell goes back
    EXPECT_EQ(at(128, 128, 128).object, 5);
    EXPECT_EQ(at(128, 128, 128).size_z, 4.0f);
    EXPECT_EQ(at(128, 128, 128).colour, 6);
}

// ---- The panel --------------------------------------------------------------------------------

template <typename D>
D &descriptor(const panel_item *item)
{
    // The cast is unchecked: the caller must name the descriptor type that belongs to the item's
    // type.
    return *static_cast<D *>(item->descriptor);
}

TEST_F(TomelEditor, ThePanelHoldsTheEditorsItemsBoundToTheWorkingState)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    EXPECT_EQ(deck.build_panels()[0], panels[0]); // built once

    // These rows are in list order, and the checks below address items by their position here, so
    // a new panel item in the middle shifts the indices that follow.
    struct {
        int32_t type, column, row;
    } rows[] = {
        {item_custom, 0, 0},    {item_fader_cb, 1, 0},       {item_fader_cb, 3, 0},   {item_fader_cb, 5, 0},
        {item_fader_cb, 7, 0},  {item_fader_cb, 9, 0},       {item_fader_cb, 11, 0},  {item_int_cb, 13, 5},
        {item_int_cb, 13, 6},   {item_int_cb, 13, 8},        {item_label_list, 13, 1}, {item_int_cb, 1, 10},
        {item_int_cb, 13, 3},   {item_int_cb, 21, 3},        {item_int, 30, 7},       {item_int, 38, 7},
        {item_label_list, 30, 9}, {item_choice, 38, 3},      {item_int, 35, 5},       {item_label_list, 34, 14},
        {item_toggle, 42, 12},  {item_float, 37, 20},        {item_colour_picker, 1, 12},
        {item_colour_picker, 7, 12}, {item_colour_picker, 13, 12},
    };
    std::vector<const panel_item *> items;
    for (const panel_item *it = panels[0]->first_item; it; it = it->next)
        items.push_back(it);
    // The count must stop the test when it fails, since the later checks index the list up to 24.
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(items[k]->type, rows[k].type) << k;
        EXPECT_EQ(items[k]->column, rows[k].column) << k;
        EXPECT_EQ(items[k]->row, rows[k].row) << k;
    }

    // The faders and number fields reach the editor through their setters.
    tomel_state &w = working();
    auto &cursor_y = descriptor<fader_cb_item>(items[2]);
    EXPECT_STREQ(cursor_y.label, "y");
    EXPECT_EQ(cursor_y.min, 0);
    EXPECT_EQ(cursor_y.max, 255);
    EXPECT_EQ(cursor_y.height, 8);
    // Setting the fader moves the cursor as well as the field, so the brush appears at y = 40 in
    // the world.
    cursor_y.set(40);
    EXPECT_EQ(w.cursor_y, 40);
    EXPECT_EQ(cursor_y.get(), 40);
    EXPECT_EQ(at(128, 40, 128).object, 1);
    auto &size_z = descriptor<fader_cb_item>(items[6]);
    EXPECT_EQ(size_z.min, 1);
    size_z.set(9);
    EXPECT_EQ(at(128, 40, 128).size_z, 9.0f);

    struct {
        size_t k;
        const char *label;
        int32_t min, max;
        int32_t *field;
    } numbers[] = {
        {7, "#02#~169~col", 0, 31, &w.brush_colour},  {8, "#02#~169~shade", 0, 31, &w.brush_shade},
        {9, "#02#~169~id", 0, 255, &w.brush_tag},      {11, "#02#~169~color", 0, 31, &w.edit_entry},
        {12, "#02#~169~obj", 1, 33, &w.brush_object},  {13, "#02#~169~item", 0, 9999, &w.item},
    };
    for (const auto &n : numbers) {
        auto &d = descriptor<int_cb_item>(items[n.k]);
        EXPECT_STREQ(d.label, n.label);
        EXPECT_EQ(d.min, n.min);
        EXPECT_EQ(d.max, n.max);
        EXPECT_STREQ(d.help, "^HELP^");
        d.set(n.min + 1);
        // The getter is compared with the bound field and not with the number set, because an item
        // number beyond the object's cells falls back to 0.
        EXPECT_EQ(d.get(), *n.field) << n.label;
    }

    struct {
        size_t k;
        const char *label;
        int32_t min, max;
        int32_t *field;
        const char *help;
    } ints[] = {
        {14, "#02#~169~os", 1, 33, &w.copy_source, "^HELP^"},
        {15, "#02#~169~oe", 1, 33, &w.copy_target, "^HELP^"},
        {18, "-size", 0, 128, &w.copy_distance, "^DESC^"},
    };
    for (const auto &n : ints) {
        const auto &d = descriptor<int_item>(items[n.k]);
        EXPECT_STREQ(d.label, n.label);
        EXPECT_EQ(d.min, n.min);
        EXPECT_EQ(d.max, n.max);
        // These fields are bound by address, with no setter between, so editing them changes just
        // the state until an object command reads it.
        EXPECT_EQ(d.value, n.field);
        EXPECT_STREQ(d.help, n.help);
    }

    struct {
        size_t k;
        void (*callback)(int32_t);
        std::string texts;
    } lists[] = {
        {10, tomel_editor_command, "add del edit save l set col all"},
        {16, tomel_object_replace, "copy merge obj-del"},
        {19, tomel_object_move, "x- x+ y- y+ z- z+"},
    };
    for (const auto &l : lists) {
        const auto &d = descriptor<label_list_item>(items[l.k]);
        EXPECT_EQ(d.on_click, l.callback);
        std::string texts;
        for (int32_t r = 0; r < d.count; ++r) {
            std::string t = d.rows[r].text;
            EXPECT_EQ(t.rfind("~175~", 0), 0u) << t;
            EXPECT_EQ(t.substr(t.size() - 5), "~134~") << t;
            // Each text has a five-character mark at both ends, so 10 characters come off:
            // \"~175~add~134~\" has 13 and leaves \"add\". The order of the texts matches the
            // numbers used in the tests above, copy 0, merge 1, obj-del 2 and x- 0 to z+ 5.
            texts += (r ? " " : "") + t.substr(5, t.size() - 10);
        }
        EXPECT_EQ(texts, l.texts);
    }
    const auto &commands = descriptor<label_list_item>(items[10]);
    EXPECT_EQ(commands.rows[5].x, 8);
    EXPECT_EQ(commands.rows[5].y, 4);
    EXPECT_EQ(commands.rows[6].x, 10);
    EXPECT_EQ(commands.rows[6].y, 5);

    const auto &direction = descriptor<choice_item>(items[17]);
    EXPECT_EQ(direction.count, 6);
    EXPECT_EQ(direction.index, &w.copy_direction);
    // Row 5 is z+, the same number that the copy cases use for that direction.
    EXPECT_STREQ(direction.rows[5].text, "z+");
    const auto &step8 = descriptor<toggle_item>(items[20]);
    EXPECT_EQ(step8.value, &w.step8);
    EXPECT_STREQ(step8.off_text, "8x");
    EXPECT_STREQ(step8.on_text, "~8~X");
    const auto &scale = descriptor<float_item>(items[21]);
    EXPECT_EQ(scale.value, &w.scale);
    EXPECT_EQ(scale.min, 0.1f);
    EXPECT_EQ(scale.max, 320.0f);
    EXPECT_EQ(scale.step, 0.1f);
    EXPECT_STREQ(scale.help, "^DEC^");
    for (int shade = 0; shade < 3; ++shade) {
        const auto &p = descriptor<colour_picker_item>(items[22 + shade]);
        // The pickers are bound to the picker fields and not to the palette, so a colour chosen
        // here reaches the palette when tomel_palette_entry_get runs.
        EXPECT_EQ(p.red, &w.picker[shade][0]);
        EXPECT_EQ(p.green, &w.picker[shade][1]);
        EXPECT_EQ(p.blue, &w.picker[shade][2]);
    }
}

} // namespace
