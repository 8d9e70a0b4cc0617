// The poemviz source's two "POEMVIZ" panels (message 11): the text selector, fader bars for
// the offsets, turning, depth, perspective, sizes, centres, drift and opacities, switches
// for discs, lines and fades, the gradient choice, the four layouts and the reset buttons.
#include "sources/poemviz/poemviz.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

#include <algorithm>
#include <cstring>

namespace {

// Every fader, switch and button below works on this one shared state. The items hold the
// addresses of its fields, so a moved bar writes straight into poemviz_working and the next render
// of that state reads the new value.
constexpr poemviz_state &s = poemviz_working;

// A vertical bar one cell wide and eight high (the bars stand in adjacent columns).
constexpr fader_item bar(const char *label, int32_t min, int32_t max, int32_t *value)
{
    return source_fader(label, 1, 8, min, max, value);
}

// A horizontal bar width cells wide and one high.
constexpr fader_item hbar(const char *label, uint8_t width, int32_t min, int32_t max, int32_t *value)
{
    fader_item d = source_fader(label, width, 1, min, max, value);
    // Apart from the cell size, this flag is all that sets a lying bar apart from the standing
    // ones made by bar.
    d.flags = 1;
    return d;
}

constexpr toggle_item toggle(uint8_t *value, const char *off, const char *on)
{
    return {value, -1, off, "^HELP^", on, "^HELP^"};
}
// The label has to be a string literal, because it is joined to the off and on texts by placing
// the literals side by side. The field has to be a uint8_t of the state, as its address is taken.
#define POEMVIZ_TOGGLE(field, label) toggle(&s.field, label SOURCE_TOGGLE_OFF, label SOURCE_TOGGLE_ON)

// "~181~" and the selected text's name cut or padded to 20 characters, or "~181~no text"
// and 12 blanks.
char text_name[32];

// Both arguments are ignored and the answer is the one shared buffer, so the text holds only until
// the next call.
const char *text_name_get(int32_t, uint8_t *)
{
    // An empty list has a count of 0, so any entry number ends up here, as does the -1 that stands
    // for no text.
    if (s.entry < 0 || s.entry >= poemviz_count) {
        std::strcpy(text_name, "~181~no text            ");
        return text_name;
    }
    // The prefix takes bytes 0 to 4, the name bytes 5 to 24 and the terminator byte 25, which fits
    // the 32 byte buffer. The blanks go in first and the name over them, so "abc" is followed by
    // 17 blanks and a 30 letter name keeps its first 20.
    std::memcpy(text_name, "~181~", 5);
    std::memset(text_name + 5, ' ', 20);
    const char *name = poemviz_entries[s.entry].name;
    std::memcpy(text_name + 5, name, std::min<size_t>(std::strlen(name), 20));
    text_name[25] = 0;
    return text_name;
}

void layout_click(int32_t row)
{
    // The four labels of layout_rows give rows 0 to 3, and the row number goes on unchanged as the
    // layout number. A fifth layout needs this limit, the label rows and the count in layouts
    // changed together.
    if (row >= 0 && row < 4)
        poemviz_scatter(s, row);
}

// Restores more than the position: also the opacity limit, the depth range, the perspective and
// the set angles with their sway. The steady turning is left to reset_rot and the drift to
// reset_shift.
void reset_pos()
{
    s.x = s.y = -1;
    s.alfa_max = 255;
    s.hor_s = 0;
    s.hor_e = 512;
    s.pos_x = s.pos_y = s.pos_z = 0;
    s.pos_xs = s.pos_ys = s.pos_zs = 1;
    s.pos_xa = s.pos_ya = s.pos_za = 0;
    s.scale = 512;
    // A period of 0 turns the perspective wave off in the render, whatever the amplitude is.
    s.scale_time = 0;
    s.scale_amp = 0;
    s.rot_x = s.rot_y = s.rot_z = 0;
    s.rot_xs = s.rot_ys = s.rot_zs = 1;
    s.rot_xa = s.rot_ya = s.rot_za = 0;
}

void reset_rot()
{
    // With 0 here the render adds no running turn, so the angles fall back to the set angle and
    // its sway.
    s.rot_xadd = s.rot_yadd = s.rot_zadd = 0;
}

void reset_shift()
{
    s.shift_x = s.shift_y = s.shift_z = 0;
}

void reset_scales()
{
    // Zero is the neutral value for both: a disc gets half its word's width as radius, and a line
    // runs from word centre to word centre.
    s.circ_scale = s.line_scale = 0;
}

// The shared colours are wider than a byte, so each part is held to 0..255 first: 300 becomes 255,
// where a bare cast would wrap it to 44. The index is not checked; take_colours passes 0 to 3.
poemviz_rgb shared_rgb(int i)
{
    const shared_colour &c = shared_colours[i];
    const auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return {byte(c.red), byte(c.green), byte(c.blue)};
}

// Copies the colours at the moment of the click, so later changes to the shared ones do not show
// until the next click. The render uses the first two for the words and their gradient, the third
// for lines and the fourth for discs.
void take_colours()
{
    s.col1 = shared_rgb(0);
    s.col2 = shared_rgb(1);
    s.col3 = shared_rgb(2);
    s.col4 = shared_rgb(3);
}

custom_item help_box = source_help_box;
text_source_item name_text = {{}, text_name_get, 0, nullptr, "", 0};
// The upper limit depends on the list read at run time, so poemviz_panel_build fills it in.
int_item entry_number = {"~181~text", -1, -1, &s.entry, -1, "^HELP^", -1};

// Row 0: offsets, turning, depth range and perspective.
fader_item pos_x = bar("posx", -10000, 10000, &s.pos_x);
// Each axis has three bars: the offset in tenths of a unit, the period of its sway in milliseconds
// and the sway's amplitude in whole units. An offset of 250 with amplitude 50 swings between -25
// and 75.
fader_item pos_xs = bar("", 1, 20000, &s.pos_xs);
fader_item pos_xa = bar("", 0, 500, &s.pos_xa);
fader_item pos_y = bar("posy", -10000, 10000, &s.pos_y);
fader_item pos_ys = bar("", 1, 20000, &s.pos_ys);
fader_item pos_ya = bar("", 0, 500, &s.pos_ya);
fader_item pos_z = bar("posz", -20000, 20000, &s.pos_z);
fader_item pos_zs = bar("", 1, 20000, &s.pos_zs);
fader_item pos_za = bar("", 0, 1000, &s.pos_za);
// The set angle counts 1024 to the whole turn, so 256 is a quarter turn. The sway amplitude two
// bars further on is not multiplied by two pi in the render, so it counts 1024ths of a radian.
fader_item rot_x = bar("rotxa", 0, 1024, &s.rot_x);
fader_item rot_xs = bar("", 1, 20000, &s.rot_xs);
fader_item rot_xa = bar("", 0, 500, &s.rot_xa);
// Milliseconds for one whole turn, so smaller numbers turn faster: 2000 is a turn every two
// seconds and -2000 the same backwards. Zero stops the turning.
fader_item rot_xadd = bar("", -100000, 100000, &s.rot_xadd);
fader_item rot_y = bar("rotya", 0, 1024, &s.rot_y);
fader_item rot_ys = bar("", 1, 20000, &s.rot_ys);
fader_item rot_ya = bar("", 0, 500, &s.rot_ya);
fader_item rot_yadd = bar("", -100000, 100000, &s.rot_yadd);
fader_item rot_z = bar("rotza", 0, 1024, &s.rot_z);
fader_item rot_zs = bar("", 1, 20000, &s.rot_zs);
fader_item rot_za = bar("", 0, 500, &s.rot_za);
fader_item rot_zadd = bar("", -100000, 100000, &s.rot_zadd);
// The nearest and farthest depth at which a word is drawn. With the start above the end no word
// passes and the frame stays empty.
fader_item hor_s = bar("hs", 0, 5000, &s.hor_s);
fader_item hor_e = bar("he", 0, 5000, &s.hor_e);
fader_item scale = bar("sc", 1, 4096, &s.scale);
fader_item scale_time = bar("t", 1, 40000, &s.scale_time);
// The delay from one word to the next, in milliseconds of the wave. The other "*" bars do the same
// for their own waves, which makes a wave run along the text.
fader_item scale_fmul = bar("*", 0, 1000, &s.scale_fmul);
fader_item scale_amp = bar("a", 1, 1024, &s.scale_amp);

// Row 10: word size, centres, drift, opacities.
fader_item font_scale = bar("fnt", 0, 511, &s.font_scale);
fader_item font_scale_freq = bar("f", 0, 40000, &s.font_scale_freq);
fader_item font_scale_fmul = bar("*", 1, 1000, &s.font_scale_fmul);
fader_item font_scale_amp = bar("a", 0, 256, &s.font_scale_amp);
fader_item mid_x_freq = bar("f", 0, 40000, &s.mid_x_freq);
fader_item mid_x_fmul = bar("*", 1, 1000, &s.mid_x_fmul);
fader_item mid_x_amp = bar("a", 0, 512, &s.mid_x_amp);
fader_item mid_y_freq = bar("f", 0, 40000, &s.mid_y_freq);
fader_item mid_y_fmul = bar("*", 1, 1000, &s.mid_y_fmul);
fader_item mid_y_amp = bar("a", 0, 512, &s.mid_y_amp);
fader_item shift_x = bar("sx", -512, 512, &s.shift_x);
fader_item shift_y = bar("sy", -512, 512, &s.shift_y);
fader_item shift_z = bar("sz", -512, 512, &s.shift_z);
// At 0 the words are not drawn at all, while lines and discs still show unless their "ga" switch
// ties them to the word's opacity.
fader_item alfa_max = bar("alf", 0, 255, &s.alfa_max);
fader_item alfa_freq = bar("f", 1, 20000, &s.alfa_freq);
fader_item alfa_fmul = bar("*", 1, 1000, &s.alfa_fmul);
fader_item alfa_amp = bar("a", 0, 256, &s.alfa_amp);
fader_item circ_alfa = bar("c", 0, 255, &s.circ_alfa);
fader_item line_alfa = bar("l", 0, 255, &s.line_alfa);

// Rows 20 and 21: disc and line scales, the dotted step, the layouts' parameters.
fader_item circ_scale = hbar("sc", 6, -256, 1024, &s.circ_scale);
// The upper limit of 128 is where both line ends have moved half the way and meet in the middle.
// Values below 0 slide the whole line onwards instead of shortening it.
fader_item line_scale = hbar("sc", 6, -256, 128, &s.line_scale);
// Zero draws a solid line, any other value goes to the dotted one as its step.
fader_item line_n = hbar("n", 4, 0, 255, &s.line_n);
fader_item param1 = hbar("p1", 6, 0, 255, &s.param1);
fader_item param2 = hbar("p2", 6, 0, 255, &s.param2);

toggle_item circ = POEMVIZ_TOGGLE(circ, "circ");
toggle_item circ_full = POEMVIZ_TOGGLE(circ_full, "f");
toggle_item circ_alfa_glob = POEMVIZ_TOGGLE(circ_alfa_glob, "ga");
toggle_item line = POEMVIZ_TOGGLE(line, "line");
toggle_item line_alfa_glob = POEMVIZ_TOGGLE(line_alfa_glob, "ga");
toggle_item global_z = POEMVIZ_TOGGLE(global_z, "glz");
// Acts only while "mid" is off, because the middle fade does not use the near and far opacities
// that this switch swaps.
toggle_item alfa_inv = POEMVIZ_TOGGLE(alfa_inv, "inva");
toggle_item alfa_mid = POEMVIZ_TOGGLE(alfa_mid, "mid");
toggle_item col_grad = POEMVIZ_TOGGLE(col_grad, "grad");
toggle_item grad_swap = POEMVIZ_TOGGLE(grad_swap, "swap");

// The row order is the meaning of grad_type: the render compares it with 1 for across and 2 for up
// and down, and takes 0 as the opacity. Reordering the rows means changing those tests too.
const text_row grad_rows[] = {{"#00#zet", "^HELP^"}, {"#00#hor", "^HELP^"}, {"#00#ver", "^HELP^"}};
choice_item grad_type = {3, &s.grad_type, -1, grad_rows};

const placed_text_row layout_rows[] = {
    {0, 0, "#09#1", "^HELP^"}, {2, 0, "#09#2", "^HELP^"}, {4, 0, "#09#3", "^HELP^"}, {6, 0, "#09#4", "^HELP^"}};
label_list_item layouts = {4, layout_click, layout_rows};

button_item pos_reset = {"#09#~175~r~134~pos", reset_pos, "^HELP^"};
button_item rot_reset = {"#09#~175~r~134~rot", reset_rot, "^HELP^"};
button_item shift_reset = {"#09#~175~r~134~shf", reset_shift, "^HELP^"};
button_item scales_reset = {"#09#~175~r~134~", reset_scales, "^HELP^"};
button_item colours_take = {"col", take_colours, "^HELP^"};

// Pointers to different item types share one column, so the tag of a row must match the item it
// points to. Column and row count character cells: the upper bars fill rows 0 to 7, which leaves
// row 9 for the name and the reset buttons. The end row has to stay last.
const panel_item_row poemviz_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_text_source, 1, 9, &name_text},
    {item_int, 22, 9, &entry_number},
    {item_fader, 1, 0, &pos_x},
    {item_fader, 3, 0, &pos_xs},
    {item_fader, 4, 0, &pos_xa},
    {item_fader, 6, 0, &pos_y},
    {item_fader, 8, 0, &pos_ys},
    {item_fader, 9, 0, &pos_ya},
    {item_fader, 11, 0, &pos_z},
    {item_fader, 13, 0, &pos_zs},
    {item_fader, 14, 0, &pos_za},
    {item_fader, 16, 0, &rot_x},
    {item_fader, 18, 0, &rot_xs},
    {item_fader, 19, 0, &rot_xa},
    {item_fader, 20, 0, &rot_xadd},
    {item_fader, 22, 0, &rot_y},
    {item_fader, 24, 0, &rot_ys},
    {item_fader, 25, 0, &rot_ya},
    {item_fader, 26, 0, &rot_yadd},
    {item_fader, 28, 0, &rot_z},
    {item_fader, 30, 0, &rot_zs},
    {item_fader, 31, 0, &rot_za},
    {item_fader, 32, 0, &rot_zadd},
    {item_fader, 34, 0, &hor_s},
    {item_fader, 37, 0, &hor_e},
    {item_fader, 40, 0, &scale},
    {item_fader, 42, 0, &scale_time},
    {item_fader, 43, 0, &scale_fmul},
    {item_fader, 44, 0, &scale_amp},
    {item_fader, 1, 10, &font_scale},
    {item_fader, 5, 10, &font_scale_freq},
    {item_fader, 6, 10, &font_scale_fmul},
    {item_fader, 7, 10, &font_scale_amp},
    {item_fader, 10, 10, &mid_x_freq},
    {item_fader, 11, 10, &mid_x_fmul},
    {item_fader, 12, 10, &mid_x_amp},
    {item_fader, 14, 10, &mid_y_freq},
    {item_fader, 15, 10, &mid_y_fmul},
    {item_fader, 16, 10, &mid_y_amp},
    {item_fader, 19, 10, &shift_x},
    {item_fader, 22, 10, &shift_y},
    {item_fader, 25, 10, &shift_z},
    {item_fader, 36, 10, &alfa_max},
    {item_fader, 40, 10, &alfa_freq},
    {item_fader, 41, 10, &alfa_fmul},
    {item_fader, 42, 10, &alfa_amp},
    {item_fader, 44, 10, &circ_alfa},
    {item_fader, 45, 10, &line_alfa},
    {item_fader, 11, 20, &circ_scale},
    {item_fader, 11, 21, &line_scale},
    {item_fader, 19, 21, &line_n},
    {item_fader, 31, 20, &param1},
    {item_fader, 31, 21, &param2},
    {item_toggle, 1, 20, &circ},
    {item_toggle, 18, 20, &circ_full},
    {item_toggle, 23, 20, &circ_alfa_glob},
    {item_toggle, 1, 21, &line},
    {item_toggle, 23, 21, &line_alfa_glob},
    {item_toggle, 29, 11, &global_z},
    {item_toggle, 28, 13, &alfa_inv},
    {item_toggle, 29, 14, &alfa_mid},
    {item_toggle, 28, 16, &col_grad},
    {item_toggle, 28, 18, &grad_swap},
    {item_choice, 28, 17, &grad_type},
    {item_label_list, 38, 20, &layouts},
    {item_button, 31, 9, &pos_reset},
    {item_button, 39, 9, &rot_reset},
    {item_button, 20, 19, &shift_reset},
    {item_button, 14, 19, &scales_reset},
    {item_button, 43, 21, &colours_take},
    {item_table_end, 0, 0, nullptr},
};

panel poemviz_panels[2];

} // namespace

void poemviz_panel_build(module_msg *msg)
{
    // The limit is set while the first panel has no name yet, from the count at that moment, so
    // the list should be loaded earlier. With an empty list it becomes -1, which leaves only the
    // choice of no text.
    if (!poemviz_panels[0].name)
        entry_number.max = poemviz_count - 1;
    // Both panels get the same item table, so they show and change the same values.
    source_panels_twin(msg, poemviz_panels, "POEMVIZ", poemviz_items);
}
