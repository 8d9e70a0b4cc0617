// The builder of one settings row's items: a label toggle over the row's enabled byte and
// the value item its type asks for.
#include "app/setup_launcher.h"

#include "core/fields.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Turns settings rows into GUI items that edit the rows in place. setup_row_build allocates one
// row_items per row, writes the label texts for the off and on states, and hands the row to the
// builder of its type, which binds a value item to row->value. The row receives raw pointers to
// these items, so the storage has to outlive the panels that show them. List types differ: their
// items come from the shared list_items table instead of the row's own storage.
const text_row setup_display_role_rows[3] = {{"<none>", ""}, {"gui", ""}, {"output", ""}};
// The position is the value stored in the row and follows the numbering of setup_fkey_name: 0 is
// none, 1 to 10 are f1 to f10, 11 to 20 are ctrl-f1 to ctrl-f10. So 12 shows ctrl-f2 here and is
// cf2 there.
const char *const setup_source_choice_names[21] = {
    "#07#<none> ",  "#0f#f1     ",  "#0f#f2     ",  "#0f#f3     ",  "#0f#f4     ",  "#0f#f5     ",
    "#0f#f6     ",  "#0f#f7     ",  "#0f#f8     ",  "#0f#f9     ",  "#0f#f10    ",  "#0e#ctrl-f1 ",
    "#0e#ctrl-f2 ", "#0e#ctrl-f3 ", "#0e#ctrl-f4 ", "#0e#ctrl-f5 ", "#0e#ctrl-f6 ", "#0e#ctrl-f7 ",
    "#0e#ctrl-f8 ", "#0e#ctrl-f9 ", "#0e#ctrl-f10",
};

namespace {

// The choice items bind a byte: the row's value, whose values stay within 0..255, through its
// low byte.
static_assert(std::endian::native == std::endian::little);
uint8_t *low_byte(int32_t *value)
{
    // Just one byte is read or written and the upper three stay as they are: a value of 300 would
    // read as 44.
    return reinterpret_cast<uint8_t *>(value);
}

// What one build makes for a row; kept until the program ends, as panels may hold it.
struct row_items {
    toggle_item label;
    char off_text[256];
    char on_text[256];
    int_format_item number;
    char number_format[16];
    text_entry_item entry;
    char text[128];
    choice_records_item sources;
    text_source_item midi_text;
};
// Held by pointer so that the items keep their addresses when the vector grows; rows, and items
// within a row_items, point into them. Building a row again adds a new entry and leaves the old
// one in place.
std::vector<std::unique_ptr<row_items>> built;

// Rows of a list of names, for the choice items of the list types.
template <size_t N>
struct name_rows {
    text_row rows[N];
    // The size is deduced from the array, so the rows cannot get out of step with the names. The
    // name arrays of the other file hold plain literals and are ready before constructors like
    // this one run.
    explicit name_rows(const char *const (&names)[N])
    {
        for (size_t i = 0; i < N; ++i)
            rows[i] = {names[i], ""};
    }
};
const name_rows resolution_rows(setup_resolution_names);
// In the order of setup_render_core_names, with A for auto, so that an index means the same in
// both: index 3 is four cores.
const char *const render_core_choices[4] = {"A", "1", "2", "4"};
const name_rows render_core_rows(render_core_choices);
const name_rows output_mode_rows(setup_output_mode_names);
const name_rows gui_mode_rows(setup_gui_mode_names);
const name_rows windowed_type_rows(setup_gui_windowed_type_names);

// One list descriptor per list type, bound to the row built last.
choice_item list_items[6] = {
    {3, nullptr, -1, setup_display_role_rows},
    {5, nullptr, -1, resolution_rows.rows},
    {4, nullptr, -1, render_core_rows.rows},
    {28, nullptr, -1, output_mode_rows.rows},
    {21, nullptr, -1, gui_mode_rows.rows},
    {3, nullptr, -1, windowed_type_rows.rows},
};

// Gives null for a type without a list. build_list uses the result untested, so a list type added
// to setup_row_build needs its case here too.
choice_item *list_item(uint8_t type)
{
    switch (type) {
    case setup_display_primary:
    case setup_display_secondary:
        return &list_items[0];
    case setup_resolution:
        return &list_items[1];
    case setup_render_cores:
        return &list_items[2];
    case setup_output_mode:
        return &list_items[3];
    case setup_gui_mode:
        return &list_items[4];
    case setup_gui_windowed_type:
        return &list_items[5];
    default:
        return nullptr;
    }
}

void append(char (&text)[256], const char *more)
{
    // The room left counts the closing zero, and the array reference fixes the size at 256, which
    // sizeof relies on.
    const size_t used = std::strlen(text);
    str_format(text + used, sizeof text - used, "%s", more);
}

bool is_midi(uint8_t type)
{
    return type == setup_midi_controller || type == setup_midi_button;
}

void build_integer(setup_row *row, row_items &items)
{
    // The default text holds format, low limit, high limit and default value. "%02d,1,99,60" gives
    // the format %02d, the range 1 to 99 and the default 60.
    const char *fields = row->default_text ? row->default_text : "%d,0,0,0";
    field_nth(fields, items.number_format, 0, ',', 0);
    const int32_t lo = field_nth_int(fields, 1, ','), hi = field_nth_int(fields, 2, ',');
    // A switched-off row shows its default instead of the value it holds, except in a new
    // configuration, where the row's value stands.
    if (!row->enabled && !setup_state.new_configuration)
        row->value = field_nth_int(fields, 3, ',');
    // The field's width is that of the high limit as printed, not of the format: "%02d" with a
    // limit of 128 gives 3 characters.
    char widest[32];
    str_format(widest, items.number_format, hi);
    items.number = {items.number_format, lo, hi, static_cast<int32_t>(std::strlen(widest)), &row->value, -1, "", -1};
    row->value_item = &items.number;
    row->value_item_type = item_int_format;
}

void build_text(setup_row *row, row_items &items, int32_t field_width)
{
    // A loaded text counts only for a switched-on row outside a new configuration; otherwise the
    // default is shown, or an empty text if there is none.
    const bool loaded = row->enabled && !setup_state.new_configuration && row->loaded_text;
    const char *source = loaded ? row->loaded_text : row->default_text ? row->default_text : "";
    str_format(items.text, "%s", source);
    // Only a loaded text is cut to the field: with a width of 20, its first 20 characters stay.
    // The lower test keeps a negative width from being used as an index.
    if (loaded && field_width >= 0 && field_width < static_cast<int32_t>(sizeof items.text))
        items.text[field_width] = 0;
    // A column too narrow for any field gives a field of no width; the text stays whole.
    items.entry = {"", items.text, field_width < 0 ? 0 : field_width, static_cast<int32_t>(sizeof items.text) - 1, 0,
                   nullptr, "", nullptr, 0, 0};
    row->value_item = &items.entry;
    row->value_item_type = item_text_entry;
}

void build_midi(setup_row *row, row_items &items)
{
    // Brought into range first, because the item below allows 0 to 255. It shows the number in
    // decimal and in hexadecimal, six characters such as 127 7f.
    row->value = clamp_int(row->value, 0, 255);
    items.number = {"%03d %02x", 0, 255, 6, &row->value, -1, "", -1};
    row->value_item = &items.number;
    row->value_item_type = item_int_format;
    items.midi_text = {};
    items.midi_text.get_text = setup_midi_row_text;
    // The row travels as its number, which setup_row_at turns back into a pointer. This needs a
    // row inside the four tables, as any other gives -1.
    items.midi_text.arg = setup_row_number(row);
    items.midi_text.on_input = setup_midi_learn_arm;
    items.midi_text.help = "";
    row->midi_text_item = &items.midi_text;
}

void build_source(setup_row *row, row_items &items)
{
    items.sources = {};
    items.sources.count = 21;
    items.sources.index = low_byte(&row->value);
    items.sources.last_shown = -1;
    // The records point at the shared names, so the count of 21 here and above must not exceed
    // that array.
    for (int32_t i = 0; i < 21; ++i)
        items.sources.records[i] = &setup_source_choice_names[i];
    row->value_item = &items.sources;
    row->value_item_type = item_choice_records;
}

void build_list(setup_row *row)
{
    // The values index setup_display_role_rows: a switched-off primary display is preset to gui
    // (1) and a secondary one to output (2).
    if (!row->enabled && row->type == setup_display_primary)
        row->value = 1;
    else if (!row->enabled && row->type == setup_display_secondary)
        row->value = 2;
    choice_item *list = list_item(row->type);
    list->index = low_byte(&row->value);
    list->last_shown = -1;
    row->value_item = list;
    row->value_item_type = item_choice;
}

} // namespace

// Rows without a key, such as the table ends, get no items. The enabled byte and value stay in the
// row and the items point at them, so the row must not move afterwards.
void setup_row_build(setup_row *row, const setup_layout &layout)
{
    if (!row->key || row->type == setup_end_marker)
        return;
    built.push_back(std::make_unique<row_items>());
    row_items &items = *built.back();

    // The label: MIDI keys without "midi_", others with blanks for underscores.
    std::string label = row->key;
    // midi_snap_state becomes snap_state and keeps its underscore, while fps_max becomes "fps
    // max". A MIDI key of five characters or fewer gives an empty label.
    if (is_midi(row->type))
        label = label.size() > 5 ? label.substr(5) : std::string();
    else
        for (char &c : label)
            if (c == '_')
                c = ' ';
    str_format(items.off_text, "#05#~200~~201~~166~%s", label.c_str());
    str_format(items.on_text, "#01#~210~~211~#05#~166~%s", label.c_str());
    // Done while the markup holds digits only, so capitals change nothing but the label.
    if (row->flags & setup_flag_capitals) {
        setup_upper_ascii(items.off_text);
        setup_upper_ascii(items.on_text);
    }
    items.label = {&row->enabled, -1, items.off_text, "", items.on_text, ""};
    row->label_item = &items.label;
    // These have no value beside the label, so they need no leader either.
    if (row->type == setup_switch || row->type == setup_tool)
        return;

    const int32_t column = clamp_int(layout.column, 0, 2);
    const int32_t label_width = layout.label_width[column];
    // The leader fills the label up to the column's label width: "fps max" in a width of 20 gets
    // 13 filler cells. The limit of 200 ends it at 209 bytes at most, which leaves room for the
    // label in the 256-byte texts.
    std::string pad = "#02#~170~";
    for (int32_t i = static_cast<int32_t>(label.size()); i < label_width && pad.size() < 200; ++i)
        pad += "~167~";
    pad += "~212~";
    append(items.off_text, pad.c_str());
    append(items.on_text, pad.c_str());

    switch (row->type) {
    case setup_integer:
        build_integer(row, items);
        break;
    case setup_text:
        // What the label and 11 more cells leave of the column: 60 with a label width of 24 gives
        // 25. The result may be negative, which build_text allows for.
        build_text(row, items, layout.column_width[column] - label_width - 11);
        break;
    case setup_midi_controller:
    case setup_midi_button:
        build_midi(row, items);
        break;
    case setup_source:
        build_source(row, items);
        break;
    case setup_display_primary:
    case setup_display_secondary:
    case setup_resolution:
    case setup_render_cores:
    case setup_output_mode:
    case setup_gui_mode:
    case setup_gui_windowed_type:
        build_list(row);
        break;
    default: // comments: the label only
        break;
    }
}
