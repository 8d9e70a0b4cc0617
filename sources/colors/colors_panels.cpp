// The colors tool's two panels "MK-COLORS": the help box, five colour pickers bound to the
// shared colours, and for each of mk-3d's dot layers ten items bound to its settings.
#include "sources/colors/colors.h"

#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

namespace {

constexpr const char *help = "^HELP^";

custom_item help_box = source_help_box;

// The item holds pointers into c, not a copy of its values, so an edit writes the shared colour
// itself and c has to outlive the item.
constexpr colour_picker_item picker(shared_colour &c)
{
    colour_picker_item d{};
    d.red = &c.red;
    d.green = &c.green;
    d.blue = &c.blue;
    d.last_colour = -1;
    d.help = help;
    return d;
}

// The initialisers are written out by hand, as are the five picker rows in colors_items: a larger
// shared_colour_count would leave the added pickers without colour pointers and without a row on
// the panel.
colour_picker_item pickers[shared_colour_count] = {picker(shared_colours[0]), picker(shared_colours[1]),
                                                   picker(shared_colours[2]), picker(shared_colours[3]),
                                                   picker(shared_colours[4])};

constexpr int_item number(const char *label, int32_t min, int32_t max, int32_t *value)
{
    return {label, min, max, value, -1, help, -1};
}

// A horizontal bar of 8 x 1 cells.
constexpr fader_item bar(const char *label, int32_t min, int32_t max, int32_t *value)
{
    // source_fader fills the descriptor first; flags and help are then set over what it left
    // there.
    fader_item d = source_fader(label, 8, 1, min, max, value);
    d.flags = 1;
    d.help = help;
    return d;
}

// The ten items of one dot layer, in the panel's order.
struct dot_items {
    // dot_group fills these fields by position, so a field moved or inserted here has to move
    // there too. Neighbours often share a type, and swapping two of those would still compile.
    int_item col, size;
    fader_item sin, amp, mul;
    toggle_item size_wrap;
    fader_item size_sin, size_amp, size_mul, zsub;
};

// Takes g by reference because the items keep the addresses of its fields. The ranges of sin, mul,
// size_sin, size_mul and zsub start at 1, so these bars do not offer 0; those of amp and size_amp
// do.
constexpr dot_items dot_group(mk3d_dot_group &g, const char *col_label, const char *size_label)
{
    return {
        number(col_label, 0, 31, &g.col),
        number(size_label, 0, 39, &g.size),
        bar("sin", 1, 20000, &g.sin),
        bar("amp", 0, 39, &g.amp),
        bar("mul", 1, 20000, &g.mul),
        {&g.size_wrap, -1, "size wrap" SOURCE_TOGGLE_OFF, help, "size wrap" SOURCE_TOGGLE_ON, help},
        bar("ssn", 1, 20000, &g.size_sin),
        bar("sam", 0, 39, &g.size_amp),
        bar("sml", 1, 20000, &g.size_mul),
        bar("z--", 1, 512, &g.zsub),
    };
}

dot_items dots[mk3d_dot_group_count] = {
    dot_group(mk3d_dot_settings[0], "#02#~169~dot1 col", "#02#~169~dot1 size"),
    dot_group(mk3d_dot_settings[1], "#02#~169~dot2 col", "#02#~169~dot2 size"),
    dot_group(mk3d_dot_settings[2], "#02#~169~dot3 col", "#02#~169~dot3 size"),
};

// Dot layer g's items below base row b.
#define DOT_ROWS(g, b)                                                                            \
    {item_int, 1, b, &dots[g].col}, {item_int, 1, b + 2, &dots[g].size},                          \
        {item_fader, 18, b, &dots[g].sin}, {item_fader, 18, b + 1, &dots[g].amp},                 \
        {item_fader, 18, b + 2, &dots[g].mul}, {item_toggle, 15, b + 3, &dots[g].size_wrap},      \
        {item_fader, 33, b, &dots[g].size_sin}, {item_fader, 33, b + 1, &dots[g].size_amp},       \
        {item_fader, 33, b + 2, &dots[g].size_mul}, {item_fader, 33, b + 3, &dots[g].zsub}

// Each dot layer takes rows b to b + 3 and the bases lie 5 apart: layer 1 covers rows 12 to 15,
// row 16 stays free and layer 2 starts at 17. New items go before item_table_end, which closes the
// table.
const panel_item_row colors_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_colour_picker, 1, 0, &pickers[0]},
    {item_colour_picker, 7, 0, &pickers[1]},
    {item_colour_picker, 13, 0, &pickers[2]},
    {item_colour_picker, 19, 0, &pickers[3]},
    {item_colour_picker, 25, 0, &pickers[4]},
    DOT_ROWS(0, 7),
    DOT_ROWS(1, 12),
    DOT_ROWS(2, 17),
    {item_table_end, 0, 0, nullptr},
};

#undef DOT_ROWS

panel colors_panels[2];

} // namespace

void colors_build_panels(module_msg *msg)
{
    source_panels_twin(msg, colors_panels, "MK-COLORS", colors_items);
}
