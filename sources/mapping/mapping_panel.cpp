// The mapping module's panel "MAPPING": the record selector and count, "add", and the
// corners and picture of the edit copy.
#include "sources/mapping/mapping.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

namespace {

// The items point into the working state's edit copy, so choosing another record changes the
// numbers they show without a rebuild. Selecting and adding are callbacks, because each must
// change the record number and the edit copy together. The selector's maximum grows with the
// record count, and the picture maximum is set at each build.
constexpr const char *help = "^HELP^";
constexpr mapping_state &s = mapping_working;

custom_item help_box = source_help_box;

// The maximum of 1 matches the single record in use after a reset; "add" raises it.
int_cb_item active = {"#02#~169~active", 1, 1, mapping_gui_get_record, mapping_gui_select_record, -1, help};

text_source_item count_label = {{}, mapping_gui_count_label, 0, nullptr, help, 0};

const placed_text_row buttons[] = {
    {0, 0, "#09#~133~add~134~", help},
    {6, 0, "#09#~133~del~134~", help},
    {12, 0, "#09#~133~cpy~134~", help},
};
label_list_item button_list = {3, mapping_gui_add_record, buttons};

text_item heading = {"#0e#VERTEX 1   VERTEX 2   VERTEX 3"};

constexpr float_item position(const char *label, float *value)
{
    return {label, -1000.0f, 1000.0f, 0.01f, value, -1.0f, help, 0, 0};
}
constexpr float_item texture(const char *label, float *value)
{
    return {label, 0.0f, 1.0f, 0.001f, value, -1.0f, help, 0, 0};
}

// The five numbers of one corner of the edit copy.
struct corner_items {
    float_item x, y, z, u, v;
};
constexpr corner_items corner(obj3d_vertex &c)
{
    return {position("#02#~169~x", &c.x), position("#02#~169~y", &c.y), position("#02#~169~z", &c.z),
            texture("#02#~169~u", &c.u), texture("#02#~169~v", &c.v)};
}
// These addresses are taken once and stay good, since records are copied into s.edit and the copy
// itself never moves.
corner_items corners[3] = {corner(s.edit.corner[0]), corner(s.edit.corner[1]), corner(s.edit.corner[2])};

int_item picture_number = {"", -4, 0, &s.edit.picture_index, -1, help, -1}; // maximum: the last picture

// Corner k's block, from column 1 + 11 k.
#define CORNER_ROWS(k)                                                                        \
    {item_float, 1 + 11 * k, 5, &corners[k].x}, {item_float, 1 + 11 * k, 6, &corners[k].y},   \
        {item_float, 1 + 11 * k, 7, &corners[k].z}, {item_float, 3 + 11 * k, 8, &corners[k].u}, \
        {item_float, 3 + 11 * k, 9, &corners[k].v}

// The corner blocks start at columns 1, 12 and 23, with u and v two columns further in.
const panel_item_row mapping_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_int_cb, 1, 1, &active},
    {item_text_source, 12, 1, &count_label},
    {item_label_list, 23, 1, &button_list},
    {item_text, 1, 3, &heading},
    CORNER_ROWS(0),
    CORNER_ROWS(1),
    CORNER_ROWS(2),
    {item_int, 1, 11, &picture_number},
    {item_table_end, 0, 0, nullptr},
};

#undef CORNER_ROWS

panel mapping_panel;

} // namespace

void mapping_build_panel(module_msg *msg)
{
    source_panel_single(msg, mapping_panel, "MAPPING", mapping_items);
    // The table holds a pointer to this item, so the maximum still takes effect after the panel
    // call. An empty list gives -1.
    picture_number.max = mapping_picture_count - 1;
}

int32_t mapping_gui_get_record()
{
    return s.edit_index;
}

void mapping_gui_select_record(int32_t n)
{
    if (n < 1 || n > mapping_record_count)
        return;
    s.edit_index = n;
    // Number and copy must change together: the time step writes the copy into the numbered
    // record, so a new number with the old copy would overwrite the record just selected.
    s.edit = s.records[n - 1];
}

const char *mapping_gui_count_label(int32_t, uint8_t *)
{
    // Static because the pointer is returned; each call overwrites the last text. A count of 5
    // reads "005" before the colour codes.
    static char label[32];
    str_format(label, "%03d#02#~169~count", s.count);
    return label;
}

void mapping_gui_add_record(int32_t button)
{
    // Only "add"; a record past the 32 the state holds is refused.
    if (button != 0 || s.count < 0 || s.count >= mapping_record_count)
        return;
    // The count rises first, then serves as the new record's number: from 1 it becomes 2, the
    // selector reaches 2, and the edit copy loads records[1].
    ++s.count;
    s.edit_index = s.count;
    active.max = s.count;
    s.edit = s.records[s.count - 1];
}
