// "POSTEFFECTS SET 2": hue, saturation, gapper, histogram distortion, lens and twirl, luma
// effects, blurs, 3D effects, vectorize, stretch, tile, anaglyph, copper, contour, merge,
// modulo, gamma, 3D plane, kaleidoscope; generators 3 and 4.
#include "gui/windows/pfx_internal.h"
#include "gui/windows/pfx_page_writer.h"

#include <array>

// Lays out the page as a table of panel items. Each call on the writer places items by column and
// row, and most are tied to a field of pfx_working_state by address, so input changes the state
// directly; a few go through get and set callbacks instead. posteffects_windows_build calls this
// once, after the pictures are set up, and hands the rows to the page's panel.
std::vector<panel_item_row> pfx_set2_table()
{
    using namespace pfx_page_callbacks;
    pfx_page_writer w(pfx_page_set2);
    // This has to stay a reference to the global state: the items use the addresses of its fields
    // after this function returns, and a local copy would leave them dangling.
    pfx_state &s = pfx_working_state;
    constexpr int32_t g1 = 3, g2 = 4;

    // MERGE
    w.named_switch(33, 1, "MERGE", &s.merge_on);
    w.bar_block(33, 3, &s.merge_level, 0, 255);
    w.fader_choice(37, 3, &s.merge_fader);
    w.dir_switch(37, 4, &s.merge_level_dir);
    w.generator(37, 5, &s.merge_level_gen, g1, g2);
    w.named_switch(33, 9, "MERGE SWAP", &s.merge_swap_on);

    // GAPPER: its switch is a text cycle, which also restarts the effect's frame counters.
    w.knob_block(1, 11, "GAPPER", &s.gapper_frames, 2, 64, nullptr, &s.gapper_gen, g1, g2);
    // Reads and writes through gapper_get and gapper_set, which is why the knob block above passes
    // nullptr where its neighbours pass their switch field.
    w.cycle(4, 11, {"#0e#~159~~166~#05#~160~~161~", "#0e#~159~~166~#01#~162~~163~"}, gapper_get, gapper_set);
    w.small_switch(9, 12, "xfd", &s.gapper_xfd);

    w.knob_block(1, 6, "SATURE", &s.saturation_level, 0, 127, &s.saturation_on, &s.saturation_level_gen, g1, g2);
    w.knob_block(1, 1, "HUE", &s.hue_level, 0, 383, &s.hue_on, &s.hue_level_gen, g1, g2);

    // KALEIDO
    w.named_switch(33, 36, "KALEIDO", &s.kaleido_on);
    w.bar(33, 41, &s.kaleido_size, 32, 480);
    // Bar and integer share one field, so their ranges, 32..480 here, have to be changed together.
    w.integer(33, 45, "#02#~169~size", 32, 480, &s.kaleido_size);
    w.generator(33, 39, &s.kaleido_size_gen, g1, g2);
    // A choice gets names but no values, so a name's place in the list decides the type stored.
    // Inserting one in the middle would shift the types after it, in states already saved too.
    w.choice(33, 38, {"v1", "v2"}, &s.kaleido_type);
    w.knob(41, 38, -64, 64, &s.kaleido_rot);
    w.integer(41, 41, "#02#~169~r", -64, 64, &s.kaleido_rot);
    w.pad(37, 41, 25, 25, -64, 64, -64, 64, &s.kaleido_pos_x, &s.kaleido_pos_y);
    w.text(41, 44, "#02#pos");
    w.integer(41, 42, "#02#~169~x", -64, 64, &s.kaleido_pos_x);
    w.integer(41, 43, "#02#~169~y", -64, 64, &s.kaleido_pos_y);

    w.knob_block(17, 11, "TILE", &s.tile_size, 0, 255, &s.tile_on, &s.tile_size_gen, g1, g2);

    w.named_switch(33, 11, "MODULO", &s.modulo_on);
    w.choice(33, 13, {"v1", "v2", "v3"}, &s.modulo_type);

    w.knob_block(17, 1, "VECTORIZE", &s.vectorize_level, 200, 999, &s.vectorize_on, &s.vectorize_level_gen, g1, g2,
                 1000);
    w.choice(21, 2, {"wire~136~~137~", "flat~136~~137~"}, &s.vectorize_type);

    w.knob_block(1, 16, "HISTO-DST", &s.histodistort_level, 0, 320, &s.histodistort_on, &s.histodistort_level_gen,
                 g1, g2);

    // LENS/TWIRL: the choice's every read binds the bar and the integer to the level of the
    // mode chosen (module values outside the state).
    w.add(item_choice_cb, 5, 22,
          pfx_keep(choice_cb_item{2, lens_twirl_get, lens_twirl_set, -1,
                                  pfx_keep(std::array<text_row, 2>{{{"lens#0a#~182~", "^HELP^"}, {"twirl", "^HELP^"}}})
                                      ->data()}));
    // Both items are kept because the choice above has to reach them later to change their
    // binding; lens_level is just where they start. They keep 0..255 in either mode.
    lens_twirl_bar = w.bar(1, 21, &lens_level, 0, 255);
    lens_twirl_int = w.integer(1, 25, "#0e#~169~~170~LENS/TWRL", 0, 255, &lens_level);
    w.glyph_switch(5, 21, &s.lens_twirl_on);

    // COPPER
    w.bar(17, 21, &s.copper_level, 0, 255);
    w.integer(17, 25, "#0e#~169~~170~COPPER", 0, 255, &s.copper_level);
    w.glyph_switch(21, 21, &s.copper_on);
    w.choice(21, 22, {"lft", "rgt", "top", "btm", "all", "l+r", "t+b"}, &s.copper_type);
    w.generator(21, 23, &s.copper_level_gen, g1, g2);
    w.small_switch(26, 21, "sh", &s.copper_shade);

    // GAMMA
    w.named_switch(33, 15, "GAMMA", &s.gamma_on);
    w.bar_block(33, 17, &s.gamma_level, 0, 255);
    w.add(item_text_source, 37, 19, pfx_keep(text_source_item{{}, gamma_text, 0, nullptr, "^HELP^", 0}));
    // Shows gamma_curve, which the window build has already allocated at 24 x 24. Its input
    // callback is null, so unlike the map pictures of SET 3 it is only looked at.
    w.picture_view(42, 15, &pfx_pictures.gamma_curve, nullptr, gamma_curve_draw);

    w.knob_block(17, 27, "PIXEL INT", &s.pixelate_interpol_size, 0, 255, &s.pixelate_interpol_on,
                 &s.pixelate_interpol_size_gen, g1, g2);

    // 3D PLANE: the knob and its integer turn the axis that the choice names.
    w.named_switch(33, 23, "~3~D PLANE", &s.plane3d_on);
    // Knob and integer use the same pair of callbacks, so both follow the axis: with y-ax chosen,
    // both show and turn the y angle over 0..511. A plain field address would tie them to one
    // axis.
    w.add(item_knob_cb, 33, 25,
          pfx_keep(knob_cb_item{"", 0, 511, plane3d_angle_get, plane3d_angle_set, -1, "^HELP^", 0, {}}));
    w.add(item_int_cb, 33, 28,
          pfx_keep(int_cb_item{"#02#~169~rotate", 0, 511, plane3d_angle_get, plane3d_angle_set, -1, "^HELP^"}));
    w.generator(38, 25, &s.plane3d_angle_gen, g1, g2);
    w.choice(37, 26, {"x-ax", "y-ax", "z-ax"}, &s.plane3d_angle_control);
    w.bar(33, 30, &s.plane3d_scale, 0, 255);
    w.integer(33, 34, "#02#~169~scale", 0, 255, &s.plane3d_scale);
    w.pad(37, 30, 25, 25, -64, 64, -64, 64, &s.plane3d_pos_x, &s.plane3d_pos_y);
    w.text(41, 30, "#02#pos");
    w.integer(41, 31, "#02#~169~x", -64, 64, &s.plane3d_pos_x);
    w.integer(41, 32, "#02#~169~y", -64, 64, &s.plane3d_pos_y);

    // Luma effects, blurs, contour, 3D effects
    w.knob_block(17, 32, "LUMA PIX", &s.luma_pixel_size, 0, 255, &s.luma_pixel_on, &s.luma_pixel_size_gen, g1, g2);
    w.choice(21, 33, {"lite~136~~137~", "dark~136~~137~", "lite~138~~190~", "dark~138~~190~"}, &s.luma_pixel_type);
    w.knob_block(1, 27, "LUMA BLUR", &s.luma_blur_size, 0, 255, &s.luma_blur_on, &s.luma_blur_size_gen, g1, g2);
    w.choice(5, 28, {"lite~136~~137~", "dark~136~~137~", "lite~138~~190~", "dark~138~~190~"}, &s.luma_blur_type);
    w.knob_block(1, 32, "EMBOSS BL", &s.emboss_blur_size, 0, 255, &s.emboss_blur_on, &s.emboss_blur_size_gen, g1, g2);
    w.knob_block(1, 37, "GAUSS. BL", &s.gausian_size, 0, 255, &s.gausian_on, &s.gausian_size_gen, g1, g2);
    w.choice(5, 38, {"hor", "ver", "gau"}, &s.gausian_type);
    w.knob_block(17, 37, "CONTOUR", &s.countour_step, 16, 255, &s.countour_on, &s.countour_step_gen, g1, g2);
    w.choice(21, 38,
             {"cntr~136~~137~", "lite~136~~137~", "shad~136~~137~", "cntr~138~~190~", "lite~138~~190~",
              "shad~138~~190~"},
             &s.countour_type);
    w.knob_block(1, 42, "VERTIC ~3~D", &s.vertical3d_size, 0, 255, &s.vertical3d_on, &s.vertical3d_size_gen, g1, g2);
    w.choice(5, 43, {"line~136~~137~", "line~138~~190~", "wire~136~~137~", "wire~138~~190~", "alfa~136~~137~"},
             &s.vertical3d_type);
    w.knob_block(17, 42, "RADIAL ~3~D", &s.sphere3d_size, 0, 255, &s.sphere3d_on, &s.sphere3d_size_gen, g1, g2);
    w.cycle(22, 43, {"#09#~175~lite~134~", "#09#~175~dark~134~"}, sphere3d_type_get, sphere3d_type_set);

    w.knob_block(17, 6, "STRETCH", &s.stretch_level, 0, 255, &s.stretch_on, &s.stretch_level_gen, g1, g2);
    w.choice(21, 7, {"horizn", "vertic", "skwhor", "skwver"}, &s.stretch_type);
    w.knob_block(17, 16, "ANAGLYPH", &s.anaglyph_level, 0, 255, &s.anaglyph_on, &s.anaglyph_level_gen, g1, g2, 320);
    w.choice(21, 17, {"r-b", "r-g"}, &s.anaglyph_type);

    // The literals 3 and 4 have to match g1 and g2 above, the numbers given to the generator items
    // of this page.
    w.generator_block(1, 3);
    w.generator_block(21, 4);
    // panel_add_items is handed a bare pointer without a count, so the table must carry its own
    // end and nothing may be added after this call.
    return w.finish();
}
