// The mk-3d source's two panels "BLACK", bound to the working state: each object's place as
// a row of vertical fader bars, its passes, textures and model as toggles, numbers and
// horizontal bars, then the merge and the output.
#include "sources/mk3d/mk3d.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

#include <array>

namespace {

// Every descriptor below stores an address inside this one working state, so both panels show and
// edit the same values.
mk3d_state &w = mk3d_working;

constexpr const char *help = "^HELP^";

// A horizontal bar one cell high.
constexpr fader_item across(const char *label, uint8_t width, int32_t min, int32_t max, int32_t *value)
{
    fader_item d = source_fader(label, width, 1, min, max, value);
    // This flag is what turns the bar sideways; the bars made in place_row leave the flags as
    // source_fader sets them.
    d.flags = 1;
    return d;
}

constexpr int_item number(int32_t min, int32_t max, int32_t *value)
{
    return {"", min, max, value, -1, help, -1};
}

constexpr toggle_item toggle(uint8_t *value, const char *off, const char *on)
{
    // Both states carry the same help text, since only the label differs between off and on.
    return {value, -1, off, help, on, help};
}

// A macro because the label is joined to the suffix as adjacent string literals; a letter held in
// a variable would not compile.
#define TOGGLE(letter, value) toggle(value, letter SOURCE_TOGGLE_OFF, letter SOURCE_TOGGLE_ON)

// One vertical bar of a place row: its column, label, width, range and field.
struct place_bar {
    int32_t column;
    const char *label;
    uint8_t width;
    int32_t min, max;
    // A member pointer rather than an address, so that one table serves the places of both
    // objects.
    int32_t mk3d_place::*field;
};

constexpr int place_bar_count = 26;
// The ranges are in the units mk3d_position reads. Positions are tenths, so 10000 moves by 1000. A
// rotation of 1024 is a full turn and looks like 0. A scale of 2048 is factor 1. The rot_*add bars
// give milliseconds per turn: 20000 turns once in 20 seconds, smaller magnitudes spin faster,
// negative ones turn the other way and 0 stands still.
constexpr place_bar place_bars[place_bar_count] = {
    {1, "posx", 2, -10000, 10000, &mk3d_place::pos_x},  {3, "", 1, 1, 20000, &mk3d_place::pos_xs},
    {4, "", 1, 0, 500, &mk3d_place::pos_xa},            {6, "posy", 2, -10000, 10000, &mk3d_place::pos_y},
    {8, "", 1, 1, 20000, &mk3d_place::pos_ys},          {9, "", 1, 0, 500, &mk3d_place::pos_ya},
    {11, "posz", 2, -10000, 10000, &mk3d_place::pos_z}, {13, "", 1, 1, 20000, &mk3d_place::pos_zs},
    {14, "", 1, 0, 500, &mk3d_place::pos_za},           {16, "rotxa", 2, 0, 1024, &mk3d_place::rot_x},
    {18, "", 1, 1, 20000, &mk3d_place::rot_xs},         {19, "", 1, 0, 500, &mk3d_place::rot_xa},
    {20, "", 1, -40000, 40000, &mk3d_place::rot_xadd},  {22, "rotya", 2, 0, 1024, &mk3d_place::rot_y},
    {24, "", 1, 1, 20000, &mk3d_place::rot_ys},         {25, "", 1, 0, 500, &mk3d_place::rot_ya},
    {26, "", 1, -40000, 40000, &mk3d_place::rot_yadd},  {28, "rotza", 2, 0, 1024, &mk3d_place::rot_z},
    {30, "", 1, 1, 20000, &mk3d_place::rot_zs},         {31, "", 1, 0, 500, &mk3d_place::rot_za},
    {32, "", 1, -40000, 40000, &mk3d_place::rot_zadd},  {34, "hs", 2, 0, 2000, &mk3d_place::hor_s},
    {37, "he", 2, 0, 2000, &mk3d_place::hor_e},         {40, "sc", 2, 1, 4096, &mk3d_place::scale},
    {42, "t", 1, 1, 20000, &mk3d_place::scale_time},    {43, "a", 1, 1, 4096, &mk3d_place::scale_amp},
};

// The 27 vertical bars of one object: its place, then its opacity at column 45.
std::array<fader_item, place_bar_count + 1> place_row(mk3d_place &place, int32_t *alfa)
{
    std::array<fader_item, place_bar_count + 1> row{};
    for (int i = 0; i < place_bar_count; ++i) {
        const place_bar &b = place_bars[i];
        row[i] = source_fader(b.label, b.width, 8, b.min, b.max, &(place.*b.field));
    }
    // Opacity is a field of the object's look, not of its place, so it cannot come from place_bars
    // and takes the extra last element.
    row[place_bar_count] = source_fader("a", 1, 8, 0, 255, alfa);
    return row;
}

custom_item help_box = source_help_box;
std::array<fader_item, place_bar_count + 1> place1_bars = place_row(w.place1, &w.look1.alfa);
std::array<fader_item, place_bar_count + 1> place2_bars = place_row(w.place2, &w.look2.alfa);

// The four selectors whose maxima follow the list counts.
int_item model1_number = number(0, -1, &w.look1.model);
// Values from 0 up index the texture list, while -1 to -4 choose deck frames 0 to 3. The maximum
// of -1 is a placeholder until set_maxima runs.
int_item texture1_number = number(-4, -1, &w.look1.txt);
int_item model2_number = number(0, -1, &w.look2.model);
int_item texture2_number = number(-4, -1, &w.look2.txt);

// In each object's group o, t, f and * switch the outline, textured, flat and dot passes. They are
// independent: draw_passes makes each enabled pass in the order textured, flat, outline, dots.
toggle_item on1 = TOGGLE("o", &w.look1.on);
toggle_item tmap1 = TOGGLE("t", &w.look1.tmap);
toggle_item flat1 = TOGGLE("f", &w.look1.flat);
toggle_item dots1 = TOGGLE("*", &w.look1.dots);
toggle_item merge_on = TOGGLE("m", &w.merge_on);
// Chooses whose vertices merge_skip jumps over: object 2's when on, object 1's when off.
toggle_item merge_dir = TOGGLE("d", &w.merge_dir);
toggle_item merge_dots = TOGGLE("*", &w.merge_dots);
toggle_item on2 = TOGGLE("o", &w.look2.on);
toggle_item tmap2 = TOGGLE("t", &w.look2.tmap);
toggle_item flat2 = TOGGLE("f", &w.look2.flat);
toggle_item dots2 = TOGGLE("*", &w.look2.dots);
toggle_item keep_bg = TOGGLE("kb", &w.keep_bg);
toggle_item clear_bg = TOGGLE("cb", &w.clear_bg);

fader_item flat_level1 = across("l", 4, 0, 255, &w.look1.flat_level);
fader_item line1 = across("l", 3, 1, 128, &w.look1.line);
fader_item dots_alfa1 = across("a", 4, 0, 255, &w.look1.dots_alfa);
fader_item merge_alfa = across("a", 4, 0, 255, &w.merge_alfa);
// The number of vertices left out after each one used: 3 visits 0, 4, 8 and so on.
fader_item merge_skip = across("s", 4, 0, 96, &w.merge_skip);
fader_item merge_dots_alfa = across("a", 4, 0, 255, &w.merge_dots_alfa);
// The range starts at 1, so the -1 with which draw_merge picks an undotted line lies outside it.
fader_item merge_line = across("l", 3, 1, 128, &w.merge_line);
fader_item flat_level2 = across("l", 4, 0, 255, &w.look2.flat_level);
fader_item line2 = across("l", 3, 1, 128, &w.look2.line);
fader_item dots_alfa2 = across("a", 4, 0, 255, &w.look2.dots_alfa);
// At 255 mk3d_render skips the final multiplication; lower values darken the whole frame,
// background included.
fader_item levels = across("l", 8, 0, 255, &w.levels);

void stop_spin1()
{
    // The spin angle is computed from the clock, not accumulated, so the object does not freeze
    // where it is: it jumps back to its set rotation plus any swing.
    w.place1.rot_xadd = w.place1.rot_yadd = w.place1.rot_zadd = 0;
}

void stop_spin2()
{
    w.place2.rot_xadd = w.place2.rot_yadd = w.place2.rot_zadd = 0;
}

// Colour 1..5 of the colors tool into col1 .. col5.
void take_colours()
{
    // This copies once, so later changes in the tool need another press. Rows 0 and 1 colour the
    // outlines of objects 1 and 2, row 2 the merge lines, rows 3 and 4 the flat fills.
    for (int k = 0; k < shared_colour_count; ++k) {
        w.col[k][0] = static_cast<uint8_t>(shared_colours[k].red);
        w.col[k][1] = static_cast<uint8_t>(shared_colours[k].green);
        w.col[k][2] = static_cast<uint8_t>(shared_colours[k].blue);
    }
}

button_item stop1 = {"#09#~175~r~134~", stop_spin1, ""};
button_item stop2 = {"#09#~175~r~134~", stop_spin2, ""};
button_item colours = {"col", take_colours, ""};

// Help box, object 1's bars, its controls with the merge, object 2's bars, its controls with the
// output, and the end mark: 87 rows. Change the matching term whenever an add call is added or
// removed.
constexpr int table_size = 1 + 27 + 17 + 27 + 14 + 1;

std::array<panel_item_row, table_size> make_table()
{
    std::array<panel_item_row, table_size> t{};
    int n = 0;
    // Nothing checks n against the array, so table_size must cover every call plus the end mark.
    auto add = [&](int32_t type, int32_t column, int32_t row, void *d) { t[n++] = {type, column, row, d}; };
    add(item_custom, 0, 0, &help_box);
    // Bars are 8 cells high from row 0, which leaves rows 9 and 10 for the controls. Object 2's
    // block repeats this 11 rows lower.
    for (int i = 0; i < place_bar_count; ++i)
        add(item_fader, place_bars[i].column, 0, &place1_bars[i]);
    add(item_fader, 45, 0, &place1_bars[place_bar_count]);

    add(item_int, 6, 9, &model1_number);
    add(item_toggle, 1, 9, &on1);
    add(item_toggle, 11, 9, &tmap1);
    add(item_int, 16, 9, &texture1_number);
    add(item_toggle, 17, 10, &flat1);
    add(item_fader, 22, 10, &flat_level1);
    add(item_fader, 2, 10, &line1);
    add(item_toggle, 6, 10, &dots1);
    add(item_fader, 12, 10, &dots_alfa1);
    add(item_toggle, 21, 9, &merge_on);
    add(item_fader, 36, 9, &merge_alfa);
    add(item_fader, 42, 9, &merge_skip);
    add(item_toggle, 26, 9, &merge_dir);
    add(item_toggle, 30, 10, &merge_dots);
    add(item_fader, 36, 10, &merge_dots_alfa);
    add(item_fader, 42, 10, &merge_line);
    add(item_button, 28, 10, &stop1);

    for (int i = 0; i < place_bar_count; ++i)
        add(item_fader, place_bars[i].column, 11, &place2_bars[i]);
    add(item_fader, 45, 11, &place2_bars[place_bar_count]);

    add(item_int, 6, 20, &model2_number);
    add(item_toggle, 1, 20, &on2);
    add(item_toggle, 11, 20, &tmap2);
    add(item_int, 16, 20, &texture2_number);
    add(item_toggle, 17, 21, &flat2);
    add(item_fader, 22, 22, &flat_level2);
    add(item_fader, 2, 21, &line2);
    add(item_toggle, 6, 21, &dots2);
    add(item_fader, 12, 21, &dots_alfa2);
    // With both background toggles on, clearing wins, because mk3d_render restores the kept
    // picture before it clears.
    add(item_toggle, 21, 21, &keep_bg);
    add(item_toggle, 27, 21, &clear_bg);
    add(item_fader, 34, 21, &levels);
    add(item_button, 43, 21, &colours);
    add(item_button, 28, 20, &stop2);
    t[n] = {item_table_end, 0, 0, nullptr};
    return t;
}

const std::array<panel_item_row, table_size> table = make_table();

panel mk3d_panels[2];

// The selectors' maxima: on the shared descriptors and on each panel's own copies.
void set_maxima()
{
    // The highest valid index is the count less one: 3 textures give 2. An empty texture list
    // gives -1, leaving just the deck choices.
    const int32_t models = mk3d_model_count - 1, textures = source_picture_count(mk3d_textures) - 1;
    model1_number.max = model2_number.max = models;
    texture1_number.max = texture2_number.max = textures;
    for (panel &p : mk3d_panels)
        for (panel_item *item = p.first_item; item; item = item->next) {
            if (!item->descriptor_copy)
                continue;
            // The cast comes before the item's type is known; the pointer is used only once the
            // descriptor address matches one of the four selectors.
            auto *copy = static_cast<int_item *>(item->descriptor_copy);
            if (item->descriptor == &model1_number || item->descriptor == &model2_number)
                copy->max = models;
            else if (item->descriptor == &texture1_number || item->descriptor == &texture2_number)
                copy->max = textures;
        }
}

} // namespace

void mk3d_build_panels(module_msg *msg)
{
    // Goes first so that the descriptors hold the current counts when the panels are built from
    // them. This is the sole call, so a changed list shows in the selectors only after the next
    // build message.
    set_maxima();
    source_panels_twin(msg, mk3d_panels, "BLACK", table.data());
}
