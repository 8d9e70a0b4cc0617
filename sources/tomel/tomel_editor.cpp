// The tomel editor: the cursor and its brush, item selection, the palette pickers, the
// commands and the object-wide copies, merges, deletions and moves. Everything here runs in
// the GUI's callbacks on the working state and writes the shared world through
// tomel_cell_store and tomel_cell_set_object.
#include "sources/tomel/tomel_editor.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

bool tomel_brush_in_world = false;

namespace {

tomel_state &w = tomel_working;

int32_t cursor_cell()
{
    return tomel_index(w.cursor_x & 0xFF, w.cursor_y & 0xFF, w.cursor_z & 0xFF);
}

// Each field as the panel's range keeps it; direct calls get the same limits.
void set_coordinate(int32_t &field, int32_t v)
{
    if (tomel_world)
        tomel_saved_cell_restore();
    field = clamp_int(v, 0, 255);
    w.cursor_index = cursor_cell();
    if (tomel_world)
        w.saved_cell = tomel_world[w.cursor_index];
    tomel_brush_write();
}

void set_brush_field(int32_t &field, int32_t v, int32_t lo, int32_t hi)
{
    field = clamp_int(v, lo, hi);
    tomel_brush_write();
}

// Every cell of the object, in ascending index order: fn(index, cell).
template <typename Fn>
void each_cell_of(int32_t object, Fn fn)
{
    if (!tomel_world)
        return;
    for (int32_t i = 0; i < tomel_cell_count; ++i)
        if (tomel_world[i].object == object)
            fn(i, tomel_world[i]);
}

// The copy's offset on the linear index for copy_direction and copy_distance.
int32_t copy_offset()
{
    static constexpr int32_t unit[6] = {-1, 1, -256, 256, -65536, 65536};
    const int32_t d = clamp_int(w.copy_distance, 0, 128);
    return w.copy_direction < 6 ? unit[w.copy_direction] * d : 0;
}

// Moves the cell at index from by delta on the index when it belongs to object os.
void move_cell(int32_t from, int32_t delta, int32_t os)
{
    const tomel_cell c = tomel_world[from];
    if (c.object != os)
        return;
    tomel_cell_store(from + delta, c);
    tomel_cell_set_object(from, 0);
}

// One move along an axis (0 x, 1 y, 2 z) by step cells in direction sign. Along every line
// of that axis the scan runs against the motion, so a cell moves once; the lines are
// independent, so y and z moves take whole planes at a time, which keeps the scan in order
// through memory.
void move_along(int axis, int32_t sign, int32_t step)
{
    const int32_t os = w.copy_source;
    const int shift = axis * 8;
    const int32_t delta = sign * (step << shift);
    const auto position = [&](int32_t k) { return sign < 0 ? step + k : 255 - step - k; };
    if (axis == 0) {
        for (int32_t row = 0; row < 65536; ++row)
            for (int32_t k = 0; k + step < 256; ++k)
                move_cell(row << 8 | position(k), delta, os);
        return;
    }
    for (int32_t k = 0; k + step < 256; ++k) {
        const int32_t at = position(k) << shift;
        for (int32_t i = 0; i < 65536; ++i) {
            // The two other axes: x and z around a y move, x and y below a z move.
            const int32_t rest = axis == 1 ? ((i & 0xFF) | (i >> 8) << 16) : i;
            move_cell(at | rest, delta, os);
        }
    }
}

} // namespace

void tomel_brush_write()
{
    if (!tomel_world)
        return;
    tomel_cell c = tomel_world[cursor_cell()];
    c.size_x = static_cast<float>(w.brush_size_x);
    c.size_y = static_cast<float>(w.brush_size_y);
    c.size_z = static_cast<float>(w.brush_size_z);
    c.object = w.brush_object;
    c.colour = w.brush_colour;
    c.shade = w.brush_shade;
    c.tag = w.brush_tag;
    tomel_cell_store(cursor_cell(), c);
    tomel_brush_in_world = true;
}

void tomel_saved_cell_restore()
{
    if (tomel_world)
        tomel_cell_store(cursor_cell(), w.saved_cell);
}

void tomel_pickers_load(tomel_state &st, int32_t entry)
{
    const int32_t e = clamp_int(entry, 0, tomel_palette_entries - 1);
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
            st.picker[s][k] = st.palette[s][e][k];
}

void tomel_cursor_set_x(int32_t v) { set_coordinate(w.cursor_x, v); }
void tomel_cursor_set_y(int32_t v) { set_coordinate(w.cursor_y, v); }
void tomel_cursor_set_z(int32_t v) { set_coordinate(w.cursor_z, v); }

void tomel_brush_set_size_x(int32_t v) { set_brush_field(w.brush_size_x, v, 1, 255); }
void tomel_brush_set_size_y(int32_t v) { set_brush_field(w.brush_size_y, v, 1, 255); }
void tomel_brush_set_size_z(int32_t v) { set_brush_field(w.brush_size_z, v, 1, 255); }
void tomel_brush_set_colour(int32_t v) { set_brush_field(w.brush_colour, v, 0, 31); }
void tomel_brush_set_shade(int32_t v) { set_brush_field(w.brush_shade, v, 0, 31); }
void tomel_brush_set_tag(int32_t v) { set_brush_field(w.brush_tag, v, 0, 255); }

void tomel_item_selection(int32_t k, int32_t n)
{
    if (!tomel_world)
        return;
    int32_t found = tomel_object_cell_nth(k, n);
    if (found < 0) {
        found = tomel_object_cell_nth(k, 0);
        n = 0;
    }
    if (found >= 0)
        w.cursor_index = found;
    const int32_t i = w.cursor_index & tomel_index_mask;
    w.cursor_x = i & 0xFF;
    w.cursor_y = i >> 8 & 0xFF;
    w.cursor_z = i >> 16;
    const tomel_cell &c = tomel_world[i];
    w.brush_size_x = source_trunc(c.size_x);
    w.brush_size_y = source_trunc(c.size_y);
    w.brush_size_z = source_trunc(c.size_z);
    w.brush_colour = c.colour;
    w.brush_shade = c.shade;
    w.brush_tag = c.tag;
    w.saved_cell = c;
    w.item = n;
}

void tomel_object_select(int32_t k)
{
    w.brush_object = clamp_int(k, 1, 33);
    w.item = 0;
    tomel_item_selection(w.brush_object, 0);
}

void tomel_item_select(int32_t n)
{
    tomel_item_selection(w.brush_object, clamp_int(n, 0, 9999));
}

int32_t tomel_palette_entry_get()
{
    const int32_t e = clamp_int(w.edit_entry, 0, 31);
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
            w.palette[s][e][k] = static_cast<uint8_t>(w.picker[s][k]);
    return w.edit_entry;
}

void tomel_palette_entry_set(int32_t entry)
{
    const int32_t e = clamp_int(entry, 0, 31);
    tomel_pickers_load(w, e);
    w.edit_entry = e;
}

void tomel_editor_command(int32_t index)
{
    switch (index) {
    case tomel_cmd_add:
        w.saved_cell.size_x = static_cast<float>(w.brush_size_x);
        w.saved_cell.size_y = static_cast<float>(w.brush_size_y);
        w.saved_cell.size_z = static_cast<float>(w.brush_size_z);
        w.saved_cell.object = w.brush_object;
        w.saved_cell.colour = w.brush_colour;
        w.saved_cell.shade = w.brush_shade;
        w.saved_cell.tag = w.brush_tag;
        break;
    case tomel_cmd_del:
        if (!tomel_world)
            break;
        tomel_cell_set_object(w.cursor_index & tomel_index_mask, 0);
        tomel_item_selection(w.brush_object, 0);
        w.item = 0;
        break;
    case tomel_cmd_edit:
        w.saved_cell.object = 0;
        break;
    case tomel_cmd_save:
        scene_file_save(w);
        break;
    case tomel_cmd_load:
        scene_file_load(w);
        break;
    case tomel_cmd_set_colour:
        each_cell_of(w.brush_object, [](int32_t i, tomel_cell c) {
            c.colour = w.brush_colour;
            tomel_cell_store(i, c);
        });
        break;
    case tomel_cmd_set_shade:
        each_cell_of(w.brush_object, [](int32_t i, tomel_cell c) {
            c.shade = w.brush_shade;
            tomel_cell_store(i, c);
        });
        break;
    default:
        break;
    }
}

void tomel_object_replace(int32_t index)
{
    const int32_t os = w.copy_source, oe = w.copy_target;
    switch (index) {
    case 0: {
        // The destination wraps around the world both ways: past the last cell to the first,
        // below the first to the last.
        const int32_t offset = copy_offset();
        each_cell_of(os, [&](int32_t i, tomel_cell c) {
            c.object = oe;
            tomel_cell_store((i + offset) & tomel_index_mask, c);
        });
        break;
    }
    case 1:
        each_cell_of(os, [&](int32_t i, const tomel_cell &) { tomel_cell_set_object(i, oe); });
        break;
    case 2:
        each_cell_of(os, [](int32_t i, const tomel_cell &) { tomel_cell_set_object(i, 0); });
        break;
    default:
        break;
    }
}

void tomel_object_move(int32_t index)
{
    if (!tomel_world || index < 0 || index > 5)
        return;
    move_along(index / 2, index % 2 ? 1 : -1, w.step8 ? 8 : 1);
}
