// The clipboard's two panels "CLIPBOARD": "copy" and "paste", the mixer switch and, for each
// deck, the copied deck and channel it takes with their two paste switches.
#include "sources/clipboard/clipboard.h"

#include "sources/kit/kit.h"

namespace {

constexpr const char *help = "^HELP^";

custom_item help_box = source_help_box;

const placed_text_row button_rows[] = {
    {0, 0, "#09#~133~copy~134~", ""},
    {10, 0, "#09#~133~paste~134~", ""},
};
label_list_item buttons = {2, clipboard_gui_button, button_rows};

text_item paste_src_title = {"paste src"};

toggle_item mixer_switch = {&clipboard_working.paste_mixer, -1, "mixer" SOURCE_TOGGLE_OFF, help,
                            "mixer" SOURCE_TOGGLE_ON, help};

const text_row src_names[] = {{"#00#src1", ""}, {"#00#src2", ""}, {"#00#src3", ""}, {"#00#src4", ""}};
const text_row pfx_names[] = {{"#00#pfx1", ""}, {"#00#pfx2", ""}, {"#00#pfx3", ""}, {"#00#pfx4", ""}};

// For one deck: which copied deck and channel it takes, and whether a paste replaces them.
struct deck_items {
    choice_item src;
    toggle_item paste_src;
    choice_item pfx;
    toggle_item paste_pfx;
};

#define DECK_ITEMS(i, n)                                                                           \
    {{4, &clipboard_working.src_choice[i], -1, src_names},                                         \
     {&clipboard_working.paste_src[i], -1, "src" n SOURCE_TOGGLE_OFF, help, "src" n SOURCE_TOGGLE_ON, help}, \
     {4, &clipboard_working.pfx_choice[i], -1, pfx_names},                                         \
     {&clipboard_working.paste_pfx[i], -1, "pfx" n SOURCE_TOGGLE_OFF, help, "pfx" n SOURCE_TOGGLE_ON, help}}

deck_items decks_items[4] = {DECK_ITEMS(0, "1"), DECK_ITEMS(1, "2"), DECK_ITEMS(2, "3"), DECK_ITEMS(3, "4")};

#undef DECK_ITEMS

// Deck i's four items: its source pair on row r, its channel pair on row r + 1.
#define DECK_ROWS(i, r)                                                                            \
    {item_choice, 1, r, &decks_items[i].src}, {item_toggle, 13, r, &decks_items[i].paste_src},      \
        {item_choice, 1, r + 1, &decks_items[i].pfx}, {item_toggle, 13, r + 1, &decks_items[i].paste_pfx}

const panel_item_row clipboard_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_label_list, 1, 1, &buttons},
    {item_toggle, 11, 3, &mixer_switch},
    {item_text, 1, 3, &paste_src_title},
    DECK_ROWS(0, 5),
    DECK_ROWS(1, 8),
    DECK_ROWS(2, 11),
    DECK_ROWS(3, 14),
    {item_table_end, 0, 0, nullptr},
};

#undef DECK_ROWS

panel clipboard_panels[2];

} // namespace

void clipboard_build_panels(module_msg *msg)
{
    source_panels_twin(msg, clipboard_panels, "CLIPBOARD", clipboard_items);
}
