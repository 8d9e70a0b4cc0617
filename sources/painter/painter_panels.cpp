// The painter's two panels "MK-COLORS" and their callbacks, on the working state.
#include "sources/painter/painter.h"

#include "faders/maps.h"
#include "gui/gui.h"
#include "sources/kit/kit.h"

#include <algorithm>

namespace {

constexpr const char *help = "^HELP^";
// The descriptors below store addresses of this state's fields, so what a panel edits lands in the
// working state and not directly in a deck's instance.
constexpr painter_state &s = painter_working;

custom_item help_box = source_help_box;

colour_picker_item colour = {&s.red, &s.green, &s.blue, -1, help, 0, {}, 0, 0};

const text_row mode_names[] = {{"PAINT", help}, {"ERASE", help}};
// The order of the names must follow the enum: "PAINT" is painter_paint (0) and "ERASE" is
// painter_erase (1).
choice_item mode = {2, &s.mode, -1, mode_names};

constexpr fader_item bar(const char *label, int32_t min, int32_t max, int32_t *value)
{
    fader_item d = source_fader(label, 4, 6, min, max, value);
    d.help = help;
    return d;
}
fader_item size = bar("#02#size", 1, 256, &s.size);
fader_item alfa = bar("#02#alfa", 0, 255, &s.alfa);

button_item clear = {">clear<", painter_gui_clear, help};

toggle_item keep = {&s.keep, -1, "#02#keep" SOURCE_TOGGLE_OFF, help, "#02#keep" SOURCE_TOGGLE_ON, help};

picture_item preview = {nullptr, help, painter_gui_scroll_picture, painter_gui_picture_preview, 0};

int_item map = {"#02#~169~map", 0, 0, &s.map, -1, help, -1}; // maximum: the last fader map

// The position in this table is the index painter_gui_picture_action switches on, so a row moved
// here needs its case moved too.
const placed_text_row actions[] = {
    {0, 0, ">get<", "^desc^"},
    {0, 1, ">put<", "^desc^"},
    {0, 2, ">add<", "^desc^"},
    {0, 3, ">save<", "^desc^"},
};
label_list_item action_list = {4, painter_gui_picture_action, actions};

toggle_item live = {&s.live, -1, "#0e#live" SOURCE_TOGGLE_OFF, help, "#0e#live" SOURCE_TOGGLE_ON, help};

const panel_item_row painter_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_colour_picker, 1, 0, &colour},
    {item_choice, 1, 5, &mode},
    {item_fader, 1, 7, &size},
    {item_fader, 6, 7, &alfa},
    {item_button, 20, 7, &clear},
    {item_toggle, 20, 9, &keep},
    {item_picture, 30, 7, &preview},
    {item_int, 30, 11, &map},
    {item_label_list, 35, 7, &action_list},
    {item_toggle, 35, 12, &live},
    {item_table_end, 0, 0, nullptr},
};

panel painter_panels[2];

} // namespace

void painter_build_panels(module_msg *msg)
{
    // Set before the panels are built, since they get private copies of the descriptors and a
    // later change would not reach them. With no maps loaded the range is 0..0 instead of ending
    // at -1.
    map.max = std::max(fader_map_count - 1, 0);
    source_panels_twin(msg, painter_panels, "MK-COLORS", painter_items);
}

void painter_gui_clear()
{
    s.clear_request = 1;
}

void painter_gui_scroll_picture(picture_item *)
{
    // The area is the 32 x 24 pixels of a thumbnail. The count test also keeps the modulo below
    // from dividing by zero.
    if (!gui_mouse_in(0, 0, 31, 23) || gui_event.wheel == 0 || fader_map_count <= 0)
        return;
    const int64_t count = fader_map_count;
    // Wraps both ways: with 5 maps, map 0 and wheel -1 give (-1 % 5 + 5) % 5 = 4. The added count
    // is needed because % keeps the sign of a negative sum, and the 64-bit sum cannot overflow.
    s.map = static_cast<int32_t>(((int64_t{s.map} + gui_event.wheel) % count + count) % count);
}

void painter_gui_picture_preview(picture_item *d)
{
    // Redraws are asked for only when the selection differs from the one last shown. The default
    // of -1 matches no map, so map 0 also gets its first redraw.
    if (s.map != s.preview_shown) {
        s.preview_shown = s.map;
        d->redraws_left = gui_state.redraw_count;
    }
    // Looked up again on each call, so the item follows the selection and has no picture when that
    // map is not held.
    fader_map_row *m = fader_map_held(s.map);
    d->picture = m ? &m->thumbnail : nullptr;
}

void painter_gui_picture_action(int32_t index)
{
    switch (index) {
    case 0:
        s.get_request = 1;
        break;
    case 1:
        s.put_request = 1;
        break;
    case 2:
        s.add_request = 1;
        break;
    case 3:
        s.save_request = 1;
        break;
    default:
        break;
    }
}
