// The switch looks and the generator block of the mixer windows.
#include "gui/windows/mixer_switches.h"

// Builds the widgets that the mixer windows have in common: two-state switches, and blocks of
// controls for one parameter generator. generator_block_init ties a block to a param_gen, and
// generator_block_rows then lists the block's items in a caller's table. Items and rows keep
// pointers, so the generator and the block must outlive the panel.
const text_row mixer_switch_rows[][2] = {
    {{"#03#gen~166~#05#~160~~161~", ""}, {"#03#gen~166~#01#~162~~163~", ""}},
    {{"#03#seq~166~#05#~160~~161~", ""}, {"#03#seq~166~#01#~162~~163~", ""}},
    {{"#04#OLN~166~#05#~160~~161~", ""}, {"#04#OLN~166~#01#~162~~163~", ""}},
    {{"#03#fad~166~#05#~160~~161~", ""}, {"#03#fad~166~#01#~162~~163~", ""}},
    {{"#03#dir~166~#00#~24~", ""}, {"#03#dir~166~#00#~25~", ""}},
    {{"#04#MIX~166~#00#~136~~137~", ""}, {"#04#MIX~166~#00#~138~~139~", ""}},
    {{"#03#ms3~166~#05#~160~~161~", ""}, {"#03#ms3~166~#01#~162~~163~", ""}},
    {{"#05#~160~~161~", ""}, {"#01#~162~~163~", ""}},
    {{"#03#gray~166~#05#~160~~161~", ""}, {"#03#gray~166~#01#~162~~163~", ""}},
    {{"#03#clear~166~#05#~160~~161~", ""}, {"#03#clear~166~#01#~162~~163~", ""}},
    {{"#08#~159~~166~#05#~160~~161~", ""}, {"~159~~166~#01#~162~~163~", ""}},
};

// The table is indexed by kind, so its rows must follow the enum's order. Rows passed in replace
// that pair, and the item keeps the pointer, so they must be permanent.
cycle_item switch_item(mixer_switch_kind kind, int32_t (*get)(), void (*set)(int32_t), const text_row *rows)
{
    return cycle_item{2, -1, get, set, rows ? rows : mixer_switch_rows[kind]};
}

void generator_block_init(generator_block &b, param_gen &gen, const char *title)
{
    static const char *const bar_labels[4] = {"#02#r", "#02#s", "#02#f", "#02#h"};
    static const char *const int_labels[4] = {"#02#~169~rnd", "#02#~169~sin", "#02#~169~frq", "#02#~169~hld"};
    int32_t *const fields[4] = {&gen.rand, &gen.sin, &gen.freq, &gen.hold};
    for (int32_t i = 0; i < 4; ++i) {
        b.bars[i] = fader_item{0, bar_labels[i], 1, 4, 0, 127, fields[i], -1, "", 0, nullptr, {}, 0, 0, 0, 0, 0};
        b.values[i] = int_item{int_labels[i], 0, 127, fields[i], -1, "", -1};
    }
    b.title = text_item{title};
    b.scope = scope_item{2, 5, &gen.out_a, &gen.base, 10, "^HELP^", {}};
}

void generator_block_rows(std::vector<panel_item_row> &t, generator_block &b, int32_t gx, int32_t gy)
{
    // For gx = 1 the bars stand in columns 1, 3, 5 and 7, and the title and numbers start at 9.
    for (int32_t i = 0; i < 4; ++i)
        t.push_back({item_fader, gx + 2 * i, gy, &b.bars[i]});
    t.push_back({item_text, gx + 8, gy, &b.title});
    for (int32_t i = 0; i < 4; ++i)
        t.push_back({item_int, gx + 8, gy + 1 + i, &b.values[i]});
    t.push_back({item_scope, gx + 16, gy, &b.scope});
}
