// The fader windows, the frame window MIXER ALL, its focus read-outs and background.
#include "gui/windows/mixer_windows.h"

#include "core/decks.h"
#include "core/input.h"
#include "core/mixer_state.h"
#include "core/shell.h"
#include "core/fields.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "gui/draw.h"
#include "gui/gui.h"
#include "gui/text_grid.h"
#include "gui/items/item_support.h"
#include "gui/windows/mixer_switches.h"
#include "midi/midi.h"
#include "records/records.h"

#include <cstring>
#include <vector>

// Builds the three fader windows and the master window and nests them in one frame, then supplies
// the callbacks that keep them showing the mixer state. mixer_windows_build runs the whole set-up
// once: it fills the item descriptors, makes a panel from each table, allocates the item images
// and opens the frame. The fader windows share their code by fader number, 0 to 2, which selects
// the matching fields of mixer_state. Types are stored by name and translated to grid positions
// through fader_type_labels, while maps are stored by index and previewed from their thumbnails.
panel mixer_fader_panels[3];
panel mixer_master_panel;
panel mixer_all_panel;
mixer_windows_block mixer_windows = {{}, {-1, -1, -1}, {}, {}};

// The number is the type's row in type_grid_rows, so "strobo" with 14 lights the "str" cell; -1
// marks a type that has no cell. The null name ends the searches and must stay last.
const fader_type_label fader_type_labels[] = {
    {"cross", "CROSS     ", 0},       {"strobo", "STROBO    ", 14},     {"stripe", "STRIPE    ", -1},
    {"fatstripe", "FSTRIPE   ", -1},  {"shift1", "SHIFT~1~    ", -1},  {"shift2", "SHIFT~2~    ", -1},
    {"map", "MAP       ", 8},         {"lumakey", "LUMAKEY   ", 1},    {"lumashade", "LUMASHADE ", 2},
    {"1hstripe", "~1~HSTRIPE  ", -1}, {"1vstripe", "~1~VSTRIPE  ", -1}, {"mapalfa", "MAPALFA   ", 9},
    {"mapalfarot", "MAPALFAROT", 10}, {"movebox", "MOVEBOX   ", 11},   {"hstripes", "HSTRIPES  ", -1},
    {"vstripes", "VSTRIPES  ", -1},   {"flash", "FLASH     ", 15},     {"lumacut", "LUMACUT   ", 12},
    {"lumacutinv", "LUMACUTINV", 13}, {"add", "ADD       ", 4},        {"addsatur", "ADDSATUR  ", 5},
    {"dif", "DIF       ", 6},         {"offset", "OFFSET    ", 7},     {"colorkey", "COLORKEY  ", -1},
    {"colorize", "COLORIZE  ", 3},    {"alfa", "ALFA      ", -1},     {nullptr, nullptr, -1},
};

namespace {

// ---- Per-fader fields ------------------------------------------------------------------------

fader_block &block(int32_t f)
{
    // Here and in the selectors below, a number other than 0 or 1 falls through to the third
    // fader, so callers must keep to 0, 1 and 2.
    return f == 0 ? mixer_state.fader : f == 1 ? mixer_state.fader2 : mixer_state.fader3;
}
char *type_name(int32_t f)
{
    return f == 0 ? mixer_state.fader_type_name : f == 1 ? mixer_state.fader2_type_name : mixer_state.fader3_type_name;
}
char *type_param(int32_t f)
{
    return f == 0 ? mixer_state.fader_param : f == 1 ? mixer_state.fader2_param : mixer_state.fader3_param;
}
int32_t *map_index(int32_t f)
{
    return f == 0 ? &mixer_state.fader_map : f == 1 ? &mixer_state.fader2_map : &mixer_state.fader3_map;
}
int32_t *cross_fade(int32_t f)
{
    return f == 0 ? &mixer_state.cross_fade : f == 1 ? &mixer_state.cross_fade2 : &mixer_state.cross_fade3;
}
param_gen &generator(int32_t f)
{
    return f == 0 ? mixer_state.cross_fade_gen : f == 1 ? mixer_state.cross_fade2_gen : mixer_state.cross_fade3_gen;
}
int32_t *key_level(int32_t f)
{
    return f == 0 ? &mixer_state.fader_key_level : f == 1 ? &mixer_state.fader2_key_level : &mixer_state.fader3_key_level;
}
int32_t *outline_rgb(int32_t f)
{
    // Only the address of red is returned. fader_window_init reaches the other two components as
    // rgb + 1 and rgb + 2, so the three fields must stay adjacent and in that order.
    return f == 0 ? &mixer_state.fader_outline_r : f == 1 ? &mixer_state.fader2_outline_r : &mixer_state.fader3_outline_r;
}

const fader_type_label *label_by_name(const char *name)
{
    for (const fader_type_label *row = fader_type_labels; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}

// ---- The switches of one fader window (F = 0, 1, 2) ------------------------------------------

template <int F> int32_t gen_get() { return generator(F).on != 0; }
// The item callbacks receive no fader number, so it is fixed at compile time and each fader gets
// its own set of functions.
template <int F> void gen_set(int32_t i) { generator(F).on = i != 0; }
template <int F> int32_t seq_get() { return block(F).seq_play != 0; }
template <int F> void seq_set(int32_t i) { block(F).seq_play = i; }
template <int F> int32_t outline_get() { return block(F).outline != 0; }
template <int F> void outline_set(int32_t i) { block(F).outline = i != 0; }
template <int F> int32_t fade_get() { return block(F).outline_fade != 0; }
template <int F> void fade_set(int32_t i) { block(F).outline_fade = i != 0; }
// The direction is stored as a sign: row 0 stands for 1 and row 1 for -1. A stored zero reads as
// row 0 here, but as row 1 in rotate_dir_get.
template <int F> int32_t fade_dir_get() { return block(F).outline_fade_dir < 0; }
template <int F> void fade_dir_set(int32_t i) { block(F).outline_fade_dir = i ? -1 : 1; }
template <int F> int32_t rotate_get() { return block(F).rotate != 0; }
template <int F> void rotate_set(int32_t i) { block(F).rotate = i != 0; }
template <int F> int32_t rotate_dir_get() { return block(F).rotate_dir < 1; }
template <int F> void rotate_dir_set(int32_t i) { block(F).rotate_dir = i ? -1 : 1; }
template <int F> int32_t mix_get() { return mixer_windows.mix_flag[F] != 0; }
template <int F> void mix_set(int32_t i) { mixer_windows.mix_flag[F] = i != 0; }
template <int F> const char *label_get(int32_t, uint8_t *) { return mixer_fader_label(F); }
template <int F> int32_t type_get() { return mixer_fader_type_get(F); }
template <int F> void type_set(int32_t p) { mixer_fader_type_set(F, p); }
template <int F> void preview_draw(picture_item *d) { mixer_map_preview(F, d); }
template <int F> void preview_wheel(picture_item *)
{
    // The limits are those of the 32 by 24 preview picture, so wheel steps with the pointer
    // outside it leave the map alone.
    if (gui_event.x >= 0 && gui_event.x <= 31 && gui_event.y >= 0 && gui_event.y <= 23)
        mixer_map_wheel(F, gui_event.wheel);
}
int32_t map_3rd_get() { return mixer_state.fader_map_3rd != 0; }
void map_3rd_set(int32_t i) { mixer_state.fader_map_3rd = i != 0; }

constexpr const char *help = "^HELP^";

// The index of a row is the position used in fader_type_labels. Moving a row without changing the
// numbers there would make a cell select a different type.
const placed_text_row type_grid_rows[16] = {
    {0, 0, "crs", ""},  {0, 1, "lum", ""},  {0, 2, "lsh", ""},  {0, 3, "col", ""},
    {5, 0, "add", ""},  {5, 1, "ads", ""},  {5, 2, "dif", ""},  {5, 3, "off", ""},
    {10, 0, "map", ""}, {10, 1, "mpa", ""}, {10, 2, "mar", ""}, {10, 3, "box", ""},
    {15, 0, "lmc", ""}, {15, 1, "lci", ""}, {15, 2, "str", ""}, {15, 3, "fls", ""},
};
const placed_text_row key_glyph_rows[4] = {
    {0, 0, "~142~", ""}, {1, 0, "~143~", ""}, {2, 0, "~144~", ""}, {3, 0, "~145~", ""}};

const char *const crossfade_labels[3] = {
    "~169~~167~~167~~170~#06#CROSSFADE#10#~1~",
    "~169~~167~~167~~170~#06#CROSSFADE#20#~2~",
    "~169~~167~~167~~170~#00#MASTER#06#FADE",
};
const char *const crossfade_helps[3] = {
    "[s1s2mix] = (source1) <crossfade1> (source2) // transmission with fader1 between source1 and source2",
    "{finalmix} = [s1s2mix] <crossfade2> (source3) // transmission with fader2 between [s1s2mix] and source3 ",
    "{finalmix} = [s1s2mix] <crossfade3> (source3) // transmission with fader3 between [s1s2mix] and source3 ",
};
const char *const fader_titles[3] = {
    "~150~~167~~167~~167~~167~~167~~140~fader1",
    "~150~~167~~167~~167~~167~~167~~140~fader2",
    "~150~~167~~167~~167~~167~~167~~140~fader3",
};
const char *const gen_titles[3] = {"#04#CF~1~GEN~241~", "#04#CF~2~GEN~241~", "#04#CF~3~GEN~241~"};

// Every descriptor of one fader window.
struct fader_window {
    custom_item background;
    fader_item bar;
    int_item value;
    text_source_item label;
    text_item arrow, title;
    cycle_item gen, seq;
    option_rows_item types;
    cycle_item outline;
    text_item outline_mark;
    colour_picker_item colour;
    cycle_item fade, fade_dir, mix;
    fader_item key_level;
    label_list_item key_glyphs;
    int_item map;
    button_item map_mark;
    cycle_item map_3rd;
    int_item rotate_add;
    cycle_item rotate, rotate_dir;
    picture_item preview;
    button_item invert;
    generator_block gen_block;
};

// These are permanent because the panel tables hold pointers into them.
fader_window windows[3];

template <int F> void fader_window_init(fader_window &w)
{
    const char *bar_help = F == 0 ? help : "";
    fader_block &b = block(F);
    // This item paints the backdrop of the whole frame, not just of its own window, which is why
    // only fader 1 places it, as its first row.
    w.background = {0, mixer_background_draw, [](int32_t, int32_t, custom_item *) {}, nullptr, 0};
    w.bar = fader_item{0, "", 5, 8, 0, 255, cross_fade(F), -1, bar_help, 0, nullptr, {}, 0, 0, 0, 0, 0};
    w.value = {crossfade_labels[F], 0, 255, cross_fade(F), -1, crossfade_helps[F], -1};
    w.label = text_source_item{{}, label_get<F>, 0, nullptr, "", 0};
    w.arrow = {"~155~"};
    w.title = {fader_titles[F]};
    w.gen = switch_item(switch_gen, gen_get<F>, gen_set<F>);
    w.seq = switch_item(switch_seq, seq_get<F>, seq_set<F>);
    w.types = {1, 16, -1, type_get<F>, type_set<F>, 0x01, 0x00, type_grid_rows};
    w.outline = switch_item(switch_oln, outline_get<F>, outline_set<F>);
    w.outline_mark = {"#04#~169~"};
    int32_t *rgb = outline_rgb(F);
    w.colour = colour_picker_item{rgb, rgb + 1, rgb + 2, -1, help, 0, {}, 0, 0};
    w.fade = switch_item(switch_fad, fade_get<F>, fade_set<F>);
    w.fade_dir = switch_item(switch_dir, fade_dir_get<F>, fade_dir_set<F>);
    w.mix = switch_item(switch_mix, mix_get<F>, mix_set<F>);
    w.key_level = fader_item{1, "#04#KL", 2, 1, 0, 127, key_level(F), -1, "", 0, nullptr, {}, 0, 0, 0, 0, 0};
    w.key_glyphs = {4, nullptr, key_glyph_rows};
    // The limit of 255 is provisional; mixer_windows_build lowers or raises it to the last loaded
    // map.
    w.map = {"#04#~169~FMAP~167~", 0, 255, map_index(F), -1, "", -1};
    w.map_mark = {"~164~", nullptr, ""};
    w.map_3rd = switch_item(switch_ms3, map_3rd_get, map_3rd_set);
    w.rotate_add = {"#02#~169~lrot~166~", 0, 512, &b.rotate_add, -1, "", -1};
    w.rotate = switch_item(switch_rot, rotate_get<F>, rotate_set<F>);
    w.rotate_dir = switch_item(switch_dir, rotate_dir_get<F>, rotate_dir_set<F>);
    w.preview = {&mixer_windows.map_preview[F], help, preview_wheel<F>, preview_draw<F>, 0};
    w.invert = {"~141~", mixer_map_invert, ""};
    generator_block_init(w.gen_block, generator(F), gen_titles[F]);
}

// The window's rows in table order; fader 1 holds all of them, faders 2 and 3 lack the
// background, the key glyphs, the third-source switch and the invert button, and take the
// MIX switch and the key level after the preview.
std::vector<panel_item_row> fader_table(fader_window &w, int32_t f)
{
    std::vector<panel_item_row> t;
    auto add = [&t](int32_t type, int32_t col, int32_t row, void *d) { t.push_back({type, col, row, d}); };
    if (f == 0)
        add(item_custom, 0, 0, &w.background);
    add(item_fader, 1, 1, &w.bar);
    add(item_int, 2, 9, &w.value);
    add(item_text_source, 6, 1, &w.label);
    add(item_text, 6, 2, &w.arrow);
    add(item_text, 6, 3, &w.title);
    add(item_cycle, 7, 4, &w.gen);
    add(item_cycle, 7, 6, &w.seq);
    add(item_option_rows, 1, 11, &w.types);
    add(item_cycle, 7, 19, &w.outline);
    add(item_text, 6, 19, &w.outline_mark);
    add(item_colour_picker, 1, 19, &w.colour);
    add(item_cycle, 7, 21, &w.fade);
    add(item_cycle, 7, 22, &w.fade_dir);
    // The cells are the same for all three faders; only the place in the table differs.
    if (f == 0) {
        add(item_cycle, 1, 25, &w.mix);
        add(item_fader, 11, 25, &w.key_level);
        add(item_label_list, 15, 25, &w.key_glyphs);
    }
    add(item_int, 1, 16, &w.map);
    add(item_button, 10, 16, &w.map_mark);
    if (f == 0)
        add(item_cycle, 13, 16, &w.map_3rd);
    add(item_int, 1, 17, &w.rotate_add);
    add(item_cycle, 10, 17, &w.rotate);
    add(item_cycle, 13, 17, &w.rotate_dir);
    add(item_picture, 15, 19, &w.preview);
    if (f == 0)
        add(item_button, 18, 18, &w.invert);
    else {
        add(item_cycle, 1, 25, &w.mix);
        add(item_fader, 11, 25, &w.key_level);
    }
    generator_block_rows(t, w.gen_block, 1, 27);
    t.push_back({item_table_end, 0, 0, nullptr});
    return t;
}

// ---- MIXER ALL -------------------------------------------------------------------------------

nested_panel_item nest_fader1{&mixer_fader_panels[0]};
nested_panel_item nest_fader2{&mixer_fader_panels[1]};
// It stays empty unless the layout is wide, when mixer_windows_build attaches the third fader
// panel.
nested_panel_item nest_fader3{nullptr};
nested_panel_item nest_master{&mixer_master_panel};
text_item pad_focus_title{"PADfocus:"};
text_item key_focus_title{"KEYfocus:"};
text_source_item pad_focus{{}, mixer_pad_focus_label, 0, nullptr, "", 0};
text_source_item key_focus{{}, mixer_key_focus_label, 0, nullptr, "", 0};

int32_t gui_wide()
{
    return gui_state.main_view_column != 0 ? 1 : 0;
}

} // namespace

// ---- Building --------------------------------------------------------------------------------

void mixer_windows_build()
{
    // A frame that already has a name counts as built, so a repeated call changes nothing.
    if (mixer_all_panel.name)
        return;
    const int32_t wide = gui_wide();
    // With no maps the limit is 0 rather than -1, so the range of the map numbers never turns
    // upside down.
    const int32_t last_map = fader_map_count > 0 ? fader_map_count - 1 : 0;
    mixer_master_prepare(last_map);
    for (picture &p : mixer_windows.map_preview)
        img_alloc_grey(&p, 32, 24);
    mixer_strips_load();

    static const char *const names[3] = {"MIXER FADER1", "MIXER FADER2", "MIXER FADER3"};
    fader_window_init<0>(windows[0]);
    fader_window_init<1>(windows[1]);
    fader_window_init<2>(windows[2]);
    for (int32_t f = 0; f < 3; ++f) {
        panel_create(&mixer_fader_panels[f], names[f], 0, 0, 0, 0);
        // The temporary vector lasts until the end of this statement, so its rows are valid during
        // the call but not after it. The items they point to remain.
        panel_add_items(&mixer_fader_panels[f], fader_table(windows[f], f).data());
    }
    panel_create(&mixer_master_panel, "MIXER MASTER", 0, 0, 0, 0);
    mixer_master_add_items(&mixer_master_panel);

    panel_create(&mixer_all_panel, "MIXER ALL", 0, 62, wide ? 100 : 80, 34);
    panel_register(&mixer_all_panel);
    // Without fader 3 the frame is 20 columns narrower, and what stands to its right moves left by
    // as much: the master window goes from column 60 to column 40.
    const int32_t shift = wide ? 0 : 20;
    nest_fader3.panel = wide ? &mixer_fader_panels[2] : nullptr;
    const panel_item_row all_table[] = {
        {item_nested_panel, 0, 0, &nest_fader1},
        {item_nested_panel, 20, 0, &nest_fader2},
        {item_nested_panel, 40, 0, &nest_fader3},
        {item_nested_panel, 60 - shift, 0, &nest_master},
        {item_text, 116 - shift, 33, &pad_focus_title},
        {item_text_source, 125 - shift, 33, &pad_focus},
        {item_text, 135 - shift, 33, &key_focus_title},
        {item_text_source, 144 - shift, 33, &key_focus},
        {item_table_end, 0, 0, nullptr},
    };
    panel_add_items(&mixer_all_panel, all_table);

    // Fader 3 gets its images too, even in the narrow layout where the frame does not hold it.
    for (panel *p : {&mixer_fader_panels[0], &mixer_fader_panels[1], &mixer_fader_panels[2], &mixer_master_panel,
                     &mixer_all_panel})
        panel_alloc_item_images(p);
    // The read-out beside this title returns an empty text when the touchpad is off, so the title
    // is blanked to match.
    if (!midi_touchpad.enabled)
        pad_focus_title.text = "";
    for (fader_window &w : windows)
        w.map.max = last_map;
    panel_open(&mixer_all_panel);
}

// ---- Fader types -----------------------------------------------------------------------------

const char *mixer_fader_label(int32_t fader)
{
    const fader_type_label *row = label_by_name(type_name(fader));
    if (!row)
        return fader == 0 ? "~154~#01#???" : "???";
    // Each fader formats into its own buffer, so the three labels do not overwrite one another.
    // The returned text lasts until the next call for the same fader.
    str_format(mixer_windows.label[fader], "~154~#01#%s", row->label);
    return mixer_windows.label[fader];
}

int32_t mixer_fader_type_get(int32_t fader)
{
    const fader_type_label *row = label_by_name(type_name(fader));
    // The result is -1 both for an unknown name and for a known type without a grid cell, such as
    // "stripe"; no cell is then selected.
    return row ? row->position : -1;
}

void mixer_fader_type_set(int32_t fader, int32_t position)
{
    const fader_type_label *row = fader_type_labels;
    while (row->name && row->position != position)
        ++row;
    // Both checks come before any change, so a position without a row, or a type that
    // fader_type_find does not know, leaves the fader as it was and records no event.
    if (!row->name || fader_type_find(row->name) < 0)
        return;
    void (*const set_type[3])(const char *) = {fader1_set_type, fader2_set_type, fader3_set_type};
    set_type[fader](row->name);
    // The buffer has room for two texts of mixer_text_size, the comma and the closing zero. The
    // event text is read back from the state after the setter has run, so it carries the parameter
    // that goes with the new type; an empty parameter leaves out the comma.
    char value[2 * mixer_text_size + 2];
    if (type_param(fader)[0])
        str_format(value, "%s,%s", type_name(fader), type_param(fader));
    else
        str_format(value, "%s", type_name(fader));
    static const char *const events[3] = {"fader", "fader2", "fader3"};
    event_insert(item_now_ms(), events[fader], value, 1);
}

// ---- Fader maps ------------------------------------------------------------------------------

void mixer_map_wheel(int32_t fader, int32_t wheel)
{
    // An empty map list has no index to step to.
    if (wheel == 0 || fader_map_count <= 0)
        return;
    // With the third-source switch on, fader 1's map can be stepped only at the ends of the
    // crossfade, 0 or 255, and not in the middle of a transition.
    if (fader == 0 && mixer_state.fader_map_3rd && mixer_state.cross_fade >= 1 && mixer_state.cross_fade <= 254)
        return;
    int32_t *index = map_index(fader);
    // The second remainder brings negative steps back into range: with 10 maps, index 0 and wheel
    // -1, the sum -1 becomes -1 + 10 = 9, while index 9 and wheel 3 give 12 and then 2. The 64-bit
    // sum cannot overflow.
    const int64_t sum = static_cast<int64_t>(*index) + wheel;
    *index = static_cast<int32_t>(((sum % fader_map_count) + fader_map_count) % fader_map_count);
}

void mixer_map_preview(int32_t fader, picture_item *d)
{
    const int32_t index = *map_index(fader);
    // The picture is copied only when the index changes. mixer_map_invert stores -1, which is no
    // map index, to force a new copy.
    if (index == mixer_windows.map_preview_shown[fader])
        return;
    mixer_windows.map_preview_shown[fader] = index;
    picture &preview = mixer_windows.map_preview[fader];
    const fader_map_row *row = fader_map_held(index);
    // Equal sizes and one byte per pixel make the copy fit both pictures, 32 * 24 = 768 bytes. A
    // map that is not held, or has no matching thumbnail, leaves the previous preview standing.
    if (row && preview.pixels && row->thumbnail.pixels && row->thumbnail.type == 1 &&
        row->thumbnail.width == preview.width && row->thumbnail.height == preview.height)
        std::memcpy(preview.pixels, row->thumbnail.pixels, static_cast<size_t>(preview.width) * preview.height);
    d->redraws_left = gui_state.redraw_count;
}

void mixer_map_invert()
{
    // This only raises a flag in fader 1's block. All three previews are marked stale, since the
    // other windows may be showing the same map.
    mixer_state.fader.invert = 1;
    for (int32_t &shown : mixer_windows.map_preview_shown)
        shown = -1;
}

// ---- Focus read-outs -------------------------------------------------------------------------

const char *mixer_key_focus_label(int32_t, uint8_t *)
{
    // The order sets the priority: switched-off control hides the other states, and key capture by
    // the interface hides the focus layer.
    if (control_off_flag)
        return "#C4#TRIG";
    if (gui_state.key_capture)
        return "#B7#IGUI";
    switch (focus_layer) {
    case 0: return "#80#src1";
    case 1: return "#90#src2";
    case 2: return "#A0#src3";
    case 3: return "#F7#mstr";
    case 5: return "#10#mix1";
    case 6: return "#20#mix2";
    case 7: return "#E7#mix3";
    case 8: return "#17#tool";
    default: return "none";
    }
}

const char *mixer_pad_focus_label(int32_t, uint8_t *)
{
    if (!midi_touchpad.enabled)
        return "";
    static const char *const plain[10] = {
        "       ",         "#10#mx1#00#-#20#mx2", "#27#con-brt",    "#37#col-clr",    "#47#blr-tds",
        "#57#mouse#00#  ", "#67#keycols",         "#77#hvshift",    "#87#row#00    ", "#E7#mix#01# #00#MST",
    };
    static const char *const pages_free[4] = {"#80#src1#01#pfx", "#90#src2#01#pfx", "#A0#src3#01#pfx",
                                              "#F7#mst#01# pfx"};
    static const char *const pages_held[4] = {"#80#src1#00#    ", "#90#src2#00#    ", "#A0#src3#00#    ",
                                              "#F7#mst#00# #F7#src"};
    const int32_t mode = midi_touchpad.mode;
    // Modes 0 to 9 have one fixed text each. Modes 10 to 13 stand for four pages, whose text
    // depends on whether a page is selected: mode 12 gives entry 2, "src3", with "pfx" only while
    // selected_page is -1.
    if (mode < 10)
        return plain[mode];
    if (mode < 14)
        return midi_touchpad.selected_page == -1 ? pages_free[mode - 10] : pages_held[mode - 10];
    return "undefed";
}

// ---- Background ------------------------------------------------------------------------------

void mixer_background_draw(int32_t x, int32_t y, custom_item *)
{
    // Coordinates are pixels, and the dividing lines must follow the cell positions in the window
    // tables. A cell is 8 pixels, so moving an item to another row or column may call for moving
    // its lines here.
    static const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    const int32_t wide = gui_wide();
    // Each fader takes 160 pixels, or 20 cells, so the wide layout has three of them in 480
    // pixels. D is where the master window begins.
    const int32_t W = wide ? 480 : 320, D = x + W;
    auto dotted = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n) { gui_line(x0, y0, x1, y1, n, white); };

    gui_fill_rect(x, y, 640, 264, black);
    gui_frame_pattern(x + 1, y + 1, 158, 262, 0);
    gui_frame_pattern(x + 160, y + 1, 159, 262, 1);
    if (wide)
        gui_frame_pattern(x + 320, y + 1, 159, 262, 2);
    gui_frame_pattern(D, y + 1, 319, 210, 2);
    gui_rect_outline(x, y, 160, 264, white);
    dotted(x, y + 83, x + W - 1, y + 83, 2);
    // The type grid has four columns of 5 cells, so its separators stand 40 pixels apart in each
    // fader.
    for (int32_t c = x; c < x + W; c += 160)
        for (int32_t k : {40, 80, 120})
            dotted(c + k, y + 83, c + k, y + 123, 4);
    dotted(x, y + 123, x + W - 1, y + 123, 2);
    // The vertical line at 112 parts the outline controls from the map preview, which starts at
    // column 15, pixel 120.
    for (int32_t c = x; c < x + W; c += 160) {
        dotted(c, y + 147, c + 112, y + 147, 2);
        dotted(c + 112, y + 147, c + 112, y + 211, 2);
        dotted(c + 112, y + 183, c + 159, y + 183, 2);
        dotted(c, y + 195, c + 112, y + 195, 2);
        dotted(c + 64, y + 195, c + 64, y + 211, 2);
    }
    dotted(x, y + 211, x + W - 1, y + 211, 2);
    gui_rect_outline(x + 159, y, 161, 264, white);
    if (wide)
        gui_rect_outline(x + 319, y, 321, 264, white);
    gui_rect_outline(D - 1, y, 321, 264, white);
    // The master's control groups start at rows 7, 13 and 19, pixels 56, 104 and 152, and each
    // line runs 5 pixels above its group.
    for (int32_t row : {51, 99, 147})
        dotted(D - 1, y + row, D + 319, y + row, 2);
    dotted(D + 159, y, D + 159, y + 51, 4);
    dotted(D + 159, y + 51, D + 159, y + 99, 4);
    dotted(D + 159, y + 99, D + 159, y + 211, 2);
    gui_draw_line(D + 159, y + 211, D + 159, y + 263, white);
    gui_draw_line(D - 1, y + 211, D + 319, y + 211, white);
    dotted(D - 1, y + 195, D + 159, y + 195, 2);
    // These black lines erase the outline's right and bottom edges around the lower right quarter,
    // leaving it open, so they must come after the outline is drawn.
    gui_draw_line(D + 319, y + 212, D + 319, y + 263, black);
    gui_draw_line(D + 160, y + 263, D + 319, y + 263, black);
    // The texts rendered before this drawing lie under it now: render them once more.
    grid_redraw_texts(x / 8, y / 8, 80, 33);
}
