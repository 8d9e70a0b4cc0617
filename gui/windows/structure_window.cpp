// The STRUCTURE window: its two switches and the pipeline diagram.
#include "gui/windows/overlay_windows.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/mixer_state.h"
#include "core/modules.h"
#include "gfx/text.h"
#include "gui/gui.h"
#include "gui/windows/overlay_ground.h"
#include "posteffects/posteffects.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char *help = "^HELP^";
constexpr int32_t box_w = 52, box_h = 32;

picture box = {}; // 52 x 32 grey: a box's text

void structure_header_draw(int32_t col, int32_t row, custom_item *)
{
    overlay_ground(col, row, 5, 15, 70, 30);
    gui_printf(5, 17, "#20#%s#21# STRUCTURE #20#%s", overlay_rule(30).c_str(), overlay_rule(29).c_str());
}

custom_item header = {0, nullptr, structure_header_draw, nullptr, 0};
// Both switches write straight into engine_settings, and structure_diagram_draw reads the same two
// fields on each call, so a change shows at the next drawing of the diagram.
toggle_item master_with_fx = {&engine_settings.master_with_fx, 0, "#23#master with fx~166~#15#~160~~161~", help,
                              "#23#master with fx~166~#11#~162~~163~", help};
toggle_item master_last = {&engine_settings.master_last, 0, "#23#master last~166~#15#~160~~161~", help,
                           "#23#master last~166~#11#~162~~163~", help};

const panel_item_row structure_table[] = {
    {item_custom, 0, 0, &header},
    {item_toggle, 55, 39, &master_with_fx},
    {item_toggle, 58, 41, &master_last},
    {item_table_end, 0, 0, nullptr},
};

// ---- The node tables ----------------------------------------------------------------------------
// Decks 0..2 pass their posteffects into the first two mixes; the master deck (3) comes in
// at the third, through its posteffects only with "master with fx"; with "master last" the
// third mix follows the final stage instead of preceding it.

constexpr uint8_t deck_colours[4][3] = {{255, 112, 96}, {96, 200, 255}, {255, 208, 64}, {200, 128, 255}};
constexpr uint8_t mix_colour[3] = {96, 255, 128}, final_colour[3] = {255, 160, 0}, output_colour[3] = {255, 255, 255};

// a and b are the kinds of the nodes feeding this one, not table positions; -2 means no input. The
// trailing fields start at zero, and node_draw fills in x and y.
constexpr structure_node node(int32_t kind, int32_t column, const uint8_t *rgb, int32_t a, int32_t b)
{
    return {kind, column, {rgb[0], rgb[1], rgb[2], 0}, a, b, 0, 0, 0};
}
// Kind -1 ends a table: find and the drawing loop run until they meet it, so each table must keep
// it as its last entry.
constexpr structure_node table_end = {-1, 0, {0, 0, 0, 0}, -2, -2, 0, 0, 0};

// The tables are not const because node_draw stores positions in them. An input must sit in a
// lower column than its user, and the order within column 0 sets the boxes from top to bottom.
// Here there is no kind 7, so the third mix (10) takes the master deck (3) directly.
structure_node first_no_fx[] = {
    node(0, 0, deck_colours[0], -2, -2), node(1, 0, deck_colours[1], -2, -2), node(2, 0, deck_colours[2], -2, -2),
    node(3, 0, deck_colours[3], -2, -2), node(4, 1, deck_colours[0], 0, -2), node(5, 1, deck_colours[1], 1, -2),
    node(6, 1, deck_colours[2], 2, -2),  node(8, 2, mix_colour, 4, 5),        node(9, 3, mix_colour, 8, 6),
    node(10, 4, mix_colour, 9, 3),       node(11, 5, final_colour, 10, -2),   node(12, 6, output_colour, 11, -2),
    table_end,
};
structure_node first_fx[] = {
    node(0, 0, deck_colours[0], -2, -2), node(1, 0, deck_colours[1], -2, -2), node(2, 0, deck_colours[2], -2, -2),
    node(3, 0, deck_colours[3], -2, -2), node(4, 1, deck_colours[0], 0, -2), node(5, 1, deck_colours[1], 1, -2),
    node(6, 1, deck_colours[2], 2, -2),  node(7, 1, deck_colours[3], 3, -2), node(8, 2, mix_colour, 4, 5),
    node(9, 3, mix_colour, 8, 6),        node(10, 4, mix_colour, 9, 7),      node(11, 5, final_colour, 10, -2),
    node(12, 6, output_colour, 11, -2),  table_end,
};
// The final stage (11) moves to column 4 behind the second mix (9), and the third mix (10) follows
// in column 5, joining 11 with the master deck (3).
structure_node last_no_fx[] = {
    node(0, 0, deck_colours[0], -2, -2), node(1, 0, deck_colours[1], -2, -2), node(2, 0, deck_colours[2], -2, -2),
    node(3, 0, deck_colours[3], -2, -2), node(4, 1, deck_colours[0], 0, -2), node(5, 1, deck_colours[1], 1, -2),
    node(6, 1, deck_colours[2], 2, -2),  node(8, 2, mix_colour, 4, 5),        node(9, 3, mix_colour, 8, 6),
    node(11, 4, final_colour, 9, -2),    node(10, 5, mix_colour, 11, 3),      node(12, 6, output_colour, 10, -2),
    table_end,
};
structure_node last_fx[] = {
    node(0, 0, deck_colours[0], -2, -2), node(1, 0, deck_colours[1], -2, -2), node(2, 0, deck_colours[2], -2, -2),
    node(3, 0, deck_colours[3], -2, -2), node(4, 1, deck_colours[0], 0, -2), node(5, 1, deck_colours[1], 1, -2),
    node(6, 1, deck_colours[2], 2, -2),  node(7, 1, deck_colours[3], 3, -2), node(8, 2, mix_colour, 4, 5),
    node(9, 3, mix_colour, 8, 6),        node(11, 4, final_colour, 9, -2),   node(10, 5, mix_colour, 11, 7),
    node(12, 6, output_colour, 10, -2),  table_end,
};
// Looks a node up by its kind; a kind that the table lacks, -2 included, gives null.
structure_node *find(structure_node *table, int32_t kind)
{
    for (structure_node *n = table; n->kind != -1; ++n)
        if (n->kind == kind)
            return n;
    return nullptr;
}

// Packs the colour as 0xRRGGBB: {255, 112, 96} becomes 0xFF7060.
uint32_t rgb_of(const uint8_t *c)
{
    return static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
}

// The box picture drawn twice: a shadow in grey (black for the second mix) one pixel right
// and down, then the text in the node's colour.
void box_text_draw(int32_t x, int32_t y, const structure_node &n)
{
    const uint32_t shadow = n.kind == 9 ? 0x000000 : 0x808080;
    gui_blit_grey_recolour(x + 1, y + 1, -1, -1, &box, 0, 0, 0, 255, shadow);
    gui_blit_grey_recolour(x, y, -1, -1, &box, 0, 0, 0, 255, rgb_of(n.colour));
}

// All nodes share the one box picture, so each text must be drawn before the next one is printed.
// The picture holds one byte per pixel and must be allocated by now; structure_diagram_draw checks
// that first.
void box_clear()
{
    std::memset(box.pixels, 0, static_cast<size_t>(box_w) * box_h);
}

// The kind alone selects the title: 0..3 are sources, 4..7 posteffects, 8..10 mixes, 11 the final
// stage, 12 the output. Shown numbers count from 1 while channels count from 0, so kind 5 prints
// "PFX 2" with the count of channel 1.
void label_print(const structure_node &n)
{
    box_clear();
    const int32_t k = n.kind;
    if (k <= 3)
        text_printf_image(&box, 255, 3, 1, 0, "Source %d", k + 1);
    else if (k <= 7)
        text_printf_image(&box, 255, 3, 1, 0, "PFX %d | %d", k - 3, pfx_active_count(k - 4));
    else if (k <= 10)
        text_printf_image(&box, 255, 3, 1, 0, "Mix %d", k - 7);
    else if (k == 11)
        text_printf_image(&box, 255, 3, 1, 0, "%s", "Final Color\nCorrection\n+ Blur\n+Time Dst");
    else
        text_printf_image(&box, 255, 3, 1, 0, "%s", "Output");
}

// The box's second text: the deck's module, the channel's effects or the fader's type.
bool contents_print(const structure_node &n)
{
    box_clear();
    const int32_t k = n.kind;
    char text[128] = "";
    if (k <= 3) {
        const int32_t m = decks[k].module;
        if (m >= 0 && m < module_count && module_registry[m].short_name) {
            std::snprintf(text, sizeof text, "\n%s", module_registry[m].short_name);
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char above 127 can have.
            for (char *p = text; *p; ++p)
                *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        } else {
            std::snprintf(text, sizeof text, "\n%s", "<none>");
        }
    } else if (k <= 7) {
        pfx_active_names(k - 4, text, sizeof text);
    } else if (k <= 10) {
        const char *names[3] = {mixer_state.fader_type_name, mixer_state.fader2_type_name,
                                mixer_state.fader3_type_name};
        std::snprintf(text, sizeof text, "\n%s", names[k - 8]);
    }
    if (!text[0])
        return false;
    // The text goes through "%s" so that a percent sign in a module or effect name is not taken as
    // a format.
    text_printf_image(&box, 255, 3, 1, 0, "%s", text);
    return true;
}

// Layers 0..3 mark the deck's source and its posteffects box: layer 2 marks kinds 2 and 6. Layers
// 5..7 mark mixes 8..10 together with the final stage. Other layers, 4 included, mark nothing.
bool focused(int32_t kind)
{
    switch (focus_layer) {
    case 0: case 1: case 2: case 3: return kind == focus_layer || kind == focus_layer + 4;
    case 5: case 6: case 7: return kind == focus_layer + 3 || kind == 11;
    default: return false;
    }
}

void node_draw(structure_node &n, int32_t x, int32_t y)
{
    const uint8_t *c = n.colour;
    const uint8_t grey[3] = {128, 128, 128};
    label_print(n);
    if (n.kind <= 11) {
        gui_rect_outline(x, y, box_w, box_h, c);
        // The final stage gets no dividing line, since its four-line title runs through that
        // height.
        if (n.kind <= 10)
            gui_draw_line(x + 2, y + 10, x + 49, y + 10, c);
        box_text_draw(x, y + 2, n);
    } else {
        // The output is a triangle whose tip at the left, 16 pixels down, meets the end of the
        // incoming line.
        gui_draw_line(x, y + 16, x + 52, y, c);
        gui_draw_line(x + 52, y, x + 52, y + 32, c);
        gui_draw_line(x + 52, y + 32, x, y + 17, c);
        gui_blit_grey_recolour(x + 17, y + 14, -1, -1, &box, 0, 0, 0, 255, rgb_of(grey));
        gui_blit_grey_recolour(x + 16, y + 13, -1, -1, &box, 0, 0, 0, 255, rgb_of(c));
    }
    // The dotted frame stands 3 pixels outside the 52 x 32 box on each side, hence 58 x 38.
    if (focused(n.kind))
        gui_rect_outline_dotted(x - 3, y - 3, 58, 38, 3, c);
    if (contents_print(n))
        box_text_draw(x, y + 12, n);
    // Later columns read this position to place their own boxes and to start their connecting
    // lines.
    n.x = x;
    n.y = y;
}

} // namespace

// The index is 2 for "master last" plus 1 for "master with fx"; structure_diagram_draw relies on
// this order.
structure_node *const structure_tables[4] = {first_no_fx, first_fx, last_no_fx, last_fx};

// A panel that already has its name is left alone, so a repeated call neither allocates the box
// again nor adds the items twice.
void structure_window_build()
{
    if (structure_panel.name)
        return;
    img_alloc_grey(&box, box_w, box_h);
    panel_create(&structure_panel, "STRUCTURE", 20 * gui_state.main_view_column, 0, 80, 60);
    panel_register(&structure_panel);
    panel_add_items(&structure_panel, structure_table);
}

void structure_diagram_draw()
{
    if (!box.pixels)
        return;
    const int32_t x0 = structure_panel.x * 8 + 48, y0 = structure_panel.y * 8 + 160;
    structure_node *table = structure_tables[(engine_settings.master_last ? 2 : 0) + (engine_settings.master_with_fx ? 1 : 0)];
    // Going column by column, whatever the order in the table, gives each input its position for
    // this pass before a node that uses it is drawn.
    for (int32_t c = 0; c < 8; ++c) {
        int32_t next_y = y0;
        for (structure_node *n = table; n->kind != -1; ++n) {
            if (n->column != c)
                continue;
            // A step of 68 is the 52 pixel box plus a gap of 16 for the lines.
            const int32_t x = x0 + 68 * c;
            if (c == 0) {
                node_draw(*n, x, next_y);
                next_y += 48;
                continue;
            }
            const structure_node *a = find(table, n->input_a);
            const structure_node *b = n->input_b != -2 ? find(table, n->input_b) : nullptr;
            if (!a)
                continue;
            // A node with two inputs sits halfway between them. With sources at offsets 0, 48, 96
            // and 144, the first mix lands at 24, the second at (24 + 96) / 2 = 60 and the third
            // at (60 + 144) / 2 = 102.
            if (b) {
                const int32_t y = (a->y + b->y) / 2;
                gui_draw_line(a->x + 52, a->y + 16, x, y + 8, a->colour);
                gui_draw_line(b->x + 52, b->y + 16, x, y + 24, b->colour);
                node_draw(*n, x, y);
            } else {
                const int32_t y = a->y;
                // The line spans just the 16 pixel gap, which suffices because a single input is
                // in the column directly before.
                gui_draw_line(x - 16, y + 16, x, y + 16, a->colour);
                node_draw(*n, x, y);
            }
        }
    }
}
