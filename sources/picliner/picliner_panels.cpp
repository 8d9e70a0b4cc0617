// The picliner panels "BLACK" (message 11).
#include "sources/picliner/picliner.h"

#include "sources/kit/kit.h"

namespace {

// A reference, not a copy: the addresses taken through s below point into picliner_working itself,
// so faders and toggles are bound to the live state.
constexpr picliner_state &s = picliner_working;

custom_item help_box = source_help_box;

// In picliner_items the wide faders of a row stand 4 columns apart and the thin ones 3, each one
// more than the first number passed here.
fader_item wide(const char *label, int32_t lo, int32_t hi, int32_t *v) { return source_fader(label, 3, 8, lo, hi, v); }
fader_item thin(const char *label, int32_t lo, int32_t hi, int32_t *v) { return source_fader(label, 2, 8, lo, hi, v); }

toggle_item toggle(uint8_t *value, const char *off, const char *on)
{
    return {value, -1, off, "^HELP^", on, "^HELP^"};
}

// The label is joined to the off and on texts as adjacent string literals, so it must be a literal
// itself.
#define PICLINER_TOGGLE(label, field) toggle(&s.field, label SOURCE_TOGGLE_OFF, label SOURCE_TOGGLE_ON)

// picliner_items picks these by index, so an entry put in the middle shifts every later fader to
// another place. The ranges are the faders' own: v1 stops at 64 here, while its entry in
// number_keys carries 100000.
fader_item bars[] = {
    wide("cnt", 1, 64, &s.v1),    wide("spd", 1, 10000, &s.v2), wide("sin", 1, 20000, &s.v3),
    wide("sam", 0, 640, &s.v4),   wide("sml", 0, 2000, &s.v5),  wide("x+", 1, 4000, &s.v6),
    wide("x+*", 1, 20000, &s.v7), wide("tps", 1, 20000, &s.v8), wide("pos", 0, 512, &s.v9),
    thin("m", 0, 2000, &s.v9_m),  thin("s", 1, 20000, &s.v9_s), thin("a", 0, 2000, &s.v9_a),
    thin("al", 0, 255, &s.v10),   thin("at", 1, 20000, &s.v11), thin("aa", 0, 255, &s.v12),
    thin("mm", 0, 10000, &s.v13),
};

toggle_item switches[] = {
    PICLINER_TOGGLE("keep bg", keep_bg), PICLINER_TOGGLE("hor", hor),   PICLINER_TOGGLE("ver", ver),
    PICLINER_TOGGLE("dirH", dirh),       PICLINER_TOGGLE("dirV", dirv),
};

#undef PICLINER_TOGGLE

const placed_text_row prev_next[] = {{0, 0, "prev", ""}, {5, 0, "next", ""}};
// The 2 is the number of rows in prev_next and has to change with it.
label_list_item photo_buttons = {2, picliner_photo_step, prev_next};

// Each entry's tag must match the type of the object it points to, and item_table_end must stay
// last.
const panel_item_row picliner_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_fader, 1, 0, &bars[0]},
    {item_fader, 5, 0, &bars[1]},
    {item_fader, 9, 0, &bars[2]},
    {item_fader, 13, 0, &bars[3]},
    {item_fader, 17, 0, &bars[4]},
    {item_fader, 21, 0, &bars[5]},
    {item_fader, 25, 0, &bars[6]},
    {item_fader, 29, 0, &bars[7]},
    {item_fader, 33, 0, &bars[8]},
    {item_fader, 37, 0, &bars[9]},
    {item_fader, 40, 0, &bars[10]},
    {item_fader, 43, 0, &bars[11]},
    {item_fader, 21, 12, &bars[12]},
    {item_fader, 24, 12, &bars[13]},
    {item_fader, 27, 12, &bars[14]},
    {item_fader, 30, 12, &bars[15]},
    {item_toggle, 1, 10, &switches[0]},
    {item_toggle, 1, 12, &switches[1]},
    {item_toggle, 1, 14, &switches[2]},
    {item_toggle, 1, 16, &switches[3]},
    {item_toggle, 1, 18, &switches[4]},
    {item_label_list, 20, 10, &photo_buttons},
    {item_table_end, 0, 0, nullptr},
};

// Static storage, so both panels outlast the call that builds them.
panel picliner_panels[2];

} // namespace

void picliner_panel_build(module_msg *msg)
{
    source_panels_twin(msg, picliner_panels, "BLACK", picliner_items);
}
