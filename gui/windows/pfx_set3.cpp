// "POSTEFFECTS SET 3": median, pixel sort, CRT raster, RGB split, gradient shade, gradient
// and vector maps, sharpen, corrections, key, overlay, push and pop of colour channels,
// block swap; generators 5 and 6.
#include "gui/windows/pfx_internal.h"
#include "gui/windows/pfx_page_writer.h"

namespace {

// Fills the callback of the RGB SPLIT label list, whose labels are there to be read: whatever the
// list reports through it is dropped.
void nothing(int32_t) {}

// A gradient map block: the switch at (17, top), the map's picture two rows below with its
// number and "inv" beside it, and the level's bar block, fader, direction and generator from
// bar_row on. Returns the map number item, whose maximum follows the fader map count.
struct gradient_fields {
    const char *title;
    uint8_t *on;
    int32_t *level;
    // The blocks below fill this struct by position, and these three have the same type, so a
    // swapped pair would still compile and tie the fader, direction or generator item to the wrong
    // field.
    uint8_t *fader, *dir, *gen;
    int32_t *map;
    uint8_t *inv;
    void (*input)(picture_item *);
    void (*draw)(picture_item *);
};
// The two rows are separate because the gap between them differs. GRAD MAP passes 1 and 7: picture
// and number at row 3, "inv" at 4, bar and fader at 7, direction at 8, generator at 9. VECTOR GRAD
// passes 13 and 20, which gives 15, 16, 20, 21 and 22.
int_item *map_block(pfx_page_writer &w, int32_t top, int32_t bar_row, const gradient_fields &f)
{
    w.named_switch(17, top, f.title, f.on);
    w.bar_block(17, bar_row, f.level, 0, 255);
    w.fader_choice(21, bar_row, f.fader);
    w.dir_switch(21, bar_row + 1, f.dir);
    w.generator(21, bar_row + 2, f.gen, 5, 6);
    w.picture_view(17, top + 2, nullptr, f.input, f.draw);
    // Starts with the range 0..0, so only map 0 can be chosen until pfx_gui_limits_fit raises the
    // maximum; with no maps loaded it stays that way.
    int_item *map = w.integer(22, top + 2, "#02#~169~map", 0, 0, f.map);
    w.small_switch(22, top + 3, "inv", f.inv);
    return map;
}

} // namespace

// Builds the rows of the third page in the same way as SET 2, with items bound to addresses in
// pfx_working_state. It also stores three integer items in pfx_limits, so it has to run before
// pfx_gui_limits_fit, which the window build calls last.
std::vector<panel_item_row> pfx_set3_table()
{
    using namespace pfx_page_callbacks;
    pfx_page_writer w(pfx_page_set3);
    pfx_state &s = pfx_working_state;
    constexpr int32_t g1 = 5, g2 = 6;

    w.knob_block(1, 1, "MEDIAN", &s.median_level, 0, 127, &s.median_on, &s.median_level_gen, g1, g2);
    w.choice(5, 2, {"#0a##00#HOR#0a#", "#0a##00#VER#0a#"}, &s.median_type);
    w.named_switch(1, 6, "PIXEL SORT", &s.pixel_sort_on);
    w.choice(1, 8, {"#00#ASC~1~", "#00#DES~1~", "#00#ASC~2~", "#00#DES~2~"}, &s.pixel_sort_type);
    w.named_switch(1, 11, "CRT RASTER", &s.crt_on);
    w.choice(1, 13, {"#00#V~1~", "#00#V~2~", "#00#V~3~"}, &s.crt_type);

    // RGB SPLIT
    w.knob_block(1, 15, "RGB SPLIT", &s.rgb_split_level, 0, 127, &s.rgb_split_on, &s.rgb_split_level_gen, g1, g2);
    w.choice(5, 16, {"#0a#~183~#00#INT#0a#~182~", "#0a#~183~#00#ROT#0a#~182~", "#0a##00#I+ROT#0a#"},
             &s.rgb_split_level_type);
    // Static, because the list item gets only a pointer to these rows. Their offsets count from
    // row 21, where the list is placed: 0 and 1 give rows 21 and 22, 5 and 6 give 26 and 27, 10
    // and 11 give 31 and 32. Those are the x and y rows of the three colours below, so moving a
    // colour means moving its labels.
    static const placed_text_row split_labels[6] = {
        {0, 0, "#09#~135~r~134~", "^HELP^"},  {0, 1, "#09#~135~r~134~", "^HELP^"},
        {0, 5, "#09#~135~r~134~", "^HELP^"},  {0, 6, "#09#~135~r~134~", "^HELP^"},
        {0, 10, "#09#~135~r~134~", "^HELP^"}, {0, 11, "#09#~135~r~134~", "^HELP^"}};
    w.add(item_label_list, 12, 21, pfx_keep(label_list_item{6, nothing, split_labels}));
    struct split_colour {
        const char *name;
        int32_t row;
        int32_t *x, *y;
        uint8_t *wrap, *gen;
    };
    const split_colour colours[3] = {
        {"#47#r", 20, &s.rgb_split_rx, &s.rgb_split_ry, &s.rgb_split_r_wrap, &s.rgb_split_r_gen},
        {"#57#g", 25, &s.rgb_split_gx, &s.rgb_split_gy, &s.rgb_split_g_wrap, &s.rgb_split_g_gen},
        {"#60#b", 30, &s.rgb_split_bx, &s.rgb_split_by, &s.rgb_split_b_wrap, &s.rgb_split_b_gen},
    };
    for (const split_colour &c : colours) {
        w.text(14, c.row, c.name);
        w.pad(1, c.row, 33, 33, -96, 96, -96, 96, c.x, c.y);
        w.small_switch(6, c.row, "wrap", c.wrap);
        w.integer(6, c.row + 1, "#02#~169~x", -96, 96, c.x);
        w.integer(6, c.row + 2, "#02#~169~y", -96, 96, c.y);
        // A colour has one generator field for its x and y together, and passes 56 and 12 instead
        // of g1 and g2, as the overlay position does further down.
        w.generator(6, c.row + 3, c.gen, 56, 12);
    }

    // GRADIENT SHADE
    w.text(17, 26, "#0e#GRADIENT SHADE");
    w.integer(17, 28, "#02#~169~interval", 1, 256, &s.grad_interval);
    w.choice(17, 29, {"saw", "trg", "sin", "sqr", "rnd"}, &s.grad_interval_type);
    w.generator(25, 29, &s.grad_interval_gen, g1, g2);
    w.integer(17, 30, "#02#~169~pos", 0, 255, &s.grad_interval_pos);
    // The two numbers come in the opposite order to the interval's generator above, so g1, g2
    // would not be the same here.
    w.generator(25, 30, &s.grad_interval_pos_gen, 6, 5);
    w.text(40, 26, "#0e#END~167~~156~");
    w.text(33, 26, "#0e#STR~167~~156~");
    // The END colour is held in the grad_high_color fields and the STR colour in the
    // grad_low_color fields.
    w.colour(40, 27, &s.grad_high_color_r, &s.grad_high_color_g, &s.grad_high_color_b);
    w.colour(33, 27, &s.grad_low_color_r, &s.grad_low_color_g, &s.grad_low_color_b);

    // GRAD MAP and, below it, VECTOR GRAD
    pfx_limits.grad_map = map_block(w, 1, 7, {"GRAD MAP", &s.grad_map_on, &s.grad_map_level, &s.grad_map_fader,
                                              &s.grad_map_level_dir, &s.grad_map_level_gen, &s.grad_map_pic,
                                              &s.grad_map_inv, grad_map_input, grad_map_draw});
    pfx_limits.vector_grad_map =
        map_block(w, 13, 20, {"VECTOR GRAD", &s.vector_grad_on, &s.vector_grad_level, &s.vector_grad_fader,
                              &s.vector_grad_level_dir, &s.vector_grad_level_gen, &s.vector_grad_pic,
                              &s.vector_grad_inv, vector_grad_input, vector_grad_draw});

    w.named_switch(17, 33, "SHARPEN", &s.sharpen_on);

    // CORRECTIONS
    w.bar(1, 35, &s.corrections_con, 0, 128, "#02#cor", 3, 4, "^HELP^");
    w.bar(5, 35, &s.corrections_brt, 0, 255, "#02#brt", 3, 4, "^HELP^");
    w.bar(9, 35, &s.corrections_crz, 0, 255, "#02#crz", 3, 4, "^HELP^");
    w.bar(13, 35, &s.corrections_col, 0, 255, "#02#col", 3, 4, "^HELP^");
    w.named_switch(17, 35, "CORRECTIONS", &s.corrections_on);
    // Each integer shares its field with the bar of the same name on the left, so a range has to
    // be changed in both; con ends at 128, the other three at 255.
    w.integer(17, 36, "#02#~169~con", 0, 128, &s.corrections_con);
    w.integer(17, 37, "#02#~169~brt", 0, 255, &s.corrections_brt);
    w.integer(17, 38, "#02#~169~crz", 0, 255, &s.corrections_crz);
    w.integer(17, 39, "#02#~169~col", 0, 255, &s.corrections_col);
    w.generator(25, 36, &s.corrections_con_gen, g1, g2);
    w.generator(25, 37, &s.corrections_brt_gen, g1, g2);
    w.generator(25, 38, &s.corrections_crz_gen, g1, g2);
    w.generator(25, 39, &s.corrections_col_gen, g1, g2);

    // KEY
    w.bar(1, 41, &s.key_low, 0, 255, "#02#low");
    w.bar(5, 41, &s.key_hi, 0, 255, "#02#hi");
    w.bar(9, 41, &s.key_col, 0, 255, "#02#col");
    w.bar(13, 41, &s.key_fad, 0, 255, "#02#fad");
    // The KEY switch is stored in hologram_on, although the values of the effect are in the key_
    // fields.
    w.named_switch(17, 41, "KEY", &s.hologram_on);
    w.integer(17, 42, "#02#~169~low", 0, 255, &s.key_low);
    w.integer(17, 43, "#02#~169~hi", 0, 255, &s.key_hi);
    w.integer(17, 44, "#02#~169~col", 0, 255, &s.key_col);
    w.integer(17, 45, "#02#~169~fad", 0, 255, &s.key_fad);
    w.generator(25, 42, &s.key_low_gen, g1, g2);
    w.generator(25, 43, &s.key_hi_gen, g1, g2);
    w.generator(25, 44, &s.key_col_gen, g1, g2);
    w.generator(25, 45, &s.key_fad_gen, g1, g2);

    // OVERLAY
    w.named_switch(33, 1, "OVERLAY", &s.overlay_on);
    w.picture_view(33, 3, nullptr, overlay_input, overlay_draw);
    // Kept for the same reason as the two map numbers: its maximum is 0 until the limits are
    // fitted to the pictures loaded.
    pfx_limits.overlay_pic = w.integer(38, 3, "#02#~169~PIC", 0, 0, &s.overlay_pic);
    w.integer(38, 4, "#02#~169~len", 0, 999, &s.overlay_pic_len);
    w.generator(38, 5, &s.overlay_pic_len_gen, g1, g2);
    w.bar_block(33, 7, &s.overlay_level, 0, 255);
    w.fader_choice(37, 7, &s.overlay_fader, true);
    w.dir_switch(37, 8, &s.overlay_level_dir);
    w.generator(37, 9, &s.overlay_level_gen, g1, g2);
    w.pad(33, 13, 33, 33, -960, 960, -960, 960, &s.overlay_pos_x, &s.overlay_pos_y);
    w.text(38, 13, "#02#pos");
    // The sign counts towards the four characters of %04d, so the text keeps its width over the
    // whole range: 5 gives 0005, -5 gives -005 and -960 fills it exactly.
    w.formatted(38, 14, "%04d#02#~169~x", -960, 960, &s.overlay_pos_x);
    w.formatted(38, 15, "%04d#02#~169~y", -960, 960, &s.overlay_pos_y);
    w.generator(38, 16, &s.overlay_pos_gen, 56, 12);

    // PUSH RGB / POP
    w.named_switch(33, 18, "PUSH RGB", &s.push_rgb);
    w.text(33, 20, "#0e#POP");
    w.coloured_switch(33, 22, "#47#r", &s.pop_r);
    w.coloured_switch(33, 23, "#57#g", &s.pop_g);
    w.coloured_switch(33, 24, "#60#b", &s.pop_b);
    // Puts a source choice beside each POP switch: i = 1 lands on row 23, next to the g switch,
    // and writes pop_g_src.
    for (int32_t i = 0; i < 3; ++i)
        w.choice(38, 22 + i, {"~183~R~182~", "~183~G~182~", "~183~B~182~", "RG~182~", "GB~182~", "RB~182~", "RGB"},
                 i == 0 ? &s.pop_r_src : i == 1 ? &s.pop_g_src : &s.pop_b_src);

    // BLOCK SWAP
    w.named_switch(33, 33, "BLOCK SWAP", &s.block_swap_on);
    w.integer(33, 39, "#02#~169~shuffle", 0, 512, &s.block_swap_rand);
    w.bar(33, 35, &s.block_swap_rand, 0, 255);
    w.choice(37, 35, {"#0a##00#ALL#0a#", "#0a##00#HOR#0a#", "#0a##00#VER#0a#"}, &s.block_swap_rand_type);
    w.generator(37, 36, &s.block_swap_rand_gen, g1, g2);
    w.integer(37, 37, "#02#~169~seed", 0, 256, &s.block_swap_rand_seed);
    // Knob and integer edit the same block size, so 16..512 has to stay equal in both.
    w.knob(33, 41, 16, 512, &s.block_swap_size);
    w.integer(33, 44, "#02#~169~blck size", 16, 512, &s.block_swap_size);
    w.choice(37, 41, {"#0a##00#SQR#0a#", "#0a##00#HOR#0a#", "#0a##00#VER#0a#"}, &s.block_swap_type);
    w.generator(37, 42, &s.block_swap_size_gen, g1, g2);
    w.add(item_button, 44, 42, pfx_keep(button_item{"#09#a", block_size_fit, "^DESC^"}));

    w.generator_block(1, 5);
    w.generator_block(21, 6);
    return w.finish();
}
