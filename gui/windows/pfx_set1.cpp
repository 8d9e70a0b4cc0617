// "POSTEFFECTS SET 1": levels, zoom, flips and mirrors, position and shift, mosaic,
// threshold, dither, posterize, colours, offset, font, gray, nega, strobe, blur, emboss,
// difference, raster, feedback; generators 1 and 2.
#include "gui/windows/pfx_internal.h"
#include "gui/windows/pfx_page_writer.h"

// Builds the rows of one settings page by calling a page writer widget by widget, then returns
// them as a vector. Most widgets receive the address of a field in the shared working state
// together with its range, so they edit that state directly; others go through get and set
// callbacks. Several rows are also stored in pfx_limits, so that code elsewhere can reach them
// once the page is built. Positions are given as column and row, and a field shown by two widgets
// has its range written twice.
std::vector<panel_item_row> pfx_set1_table()
{
    using namespace pfx_page_callbacks;
    pfx_page_writer w(pfx_page_set1);
    pfx_state &s = pfx_working_state;

    w.named_switch(33, 1, "GRAY", &s.gray_on);
    w.named_switch(33, 3, "NEGA", &s.nega_on);

    // STROBO
    w.switch_cycle(33, 5, "STROBO", strobo_get, strobo_set);
    w.small_switch(41, 1, "xf", &s.strobo_xfd);
    w.text(41, 3, "#02#dly~199~~184~");
    w.text(45, 4, "#02#~198~");
    w.integer(43, 5, "", 0, 255, &s.strobo_delay);

    // LEVELS
    w.bar(1, 1, &s.red_level, 0, 255, " #47#r");
    w.bar(5, 1, &s.green_level, 0, 255, " #57#g");
    w.bar(9, 1, &s.blue_level, 0, 255, " #60#b");
    w.text(13, 1, "#0e#LEVELS");
    w.integer(13, 2, "#02#~169~#47#r#02#ed", 0, 255, &s.red_level);
    w.integer(13, 3, "#02#~169~#57#g#02#reen", 0, 255, &s.green_level);
    w.integer(13, 4, "#02#~169~#60#b#02#lue", 0, 255, &s.blue_level);
    w.generator(23, 2, &s.red_level_gen, 1, 2);
    w.generator(23, 3, &s.green_level_gen, 1, 2);
    w.generator(23, 4, &s.blue_level_gen, 1, 2);

    // BLUR
    w.named_switch(33, 11, "BLUR", &s.blur_on);
    // The first two numbers of an option are offsets from the block's corner: {3, 2} from (38, 13)
    // puts "124" at (41, 15). The choice goes through the two callbacks, while the bar below
    // writes blur_size itself and never offers 0.
    w.options(38, 13, {{0, 0, "1", ""}, {3, 0, " 10", ""}, {0, 1, "2", ""}, {3, 1, " 12", ""}, {0, 2, "4", ""},
                       {3, 2, "124", ""}},
              blur_row_get, blur_row_set);
    w.bar(33, 13, &s.blur_size, 1, 6, "", 3, 3);

    // ZOOM2X
    w.switch_cycle(1, 11, "ZOOM~2~X", zoom2x_get, zoom2x_set);
    w.picture_view(1, 13, &pfx_pictures.zoom2x_preview, zoom2x_preview_input, zoom2x_preview_draw);
    // The bounds are inclusive, so 0 to 319 and 0 to 239 cover 320 columns and 240 rows. The
    // format pads to four digits, showing 7 as 0007.
    pfx_limits.zoom2x_x = w.formatted(6, 13, "%04d#02#~169~x", 0, 319, &s.zoom2x_pos_x);
    pfx_limits.zoom2x_y = w.formatted(6, 14, "%04d#02#~169~y", 0, 239, &s.zoom2x_pos_y);
    w.small_switch(6, 15, "mse", &s.zoom2x_mouse);

    // ZOOM
    w.bar(17, 11, &s.zoom_size, 0, 640);
    w.integer(17, 15, "#0e#~169~~170~ZOOM", 0, 640, &s.zoom_size);
    w.glyph_switch(21, 11, &s.zoom_on);
    w.small_switch(26, 11, "aa", &s.zoom_aa);
    w.generator(21, 13, &s.zoom_size_gen, 1, 2);

    // FLIP, MIRROR, MIRROR SMOOTH
    w.text(1, 7, "#0e#FLIP");
    w.small_switch(1, 9, "hor", &s.flip_hor);
    w.small_switch(8, 9, "ver", &s.flip_ver);
    w.text(17, 7, "#0e#MIRROR");
    w.small_switch(17, 9, "hor", &s.mirror_hor);
    w.small_switch(24, 9, "ver", &s.mirror_ver);
    w.text(33, 7, "#0e#MIRROR SMOOTH");
    w.small_switch(33, 9, "hor", &s.mirror_hor_cross);
    w.small_switch(40, 9, "ver", &s.mirror_ver_cross);

    // EMBOSS
    w.named_switch(33, 17, "EMBOSS", &s.emboss_on);
    w.options(33, 19, {{0, 0, "embonly", ""}, {0, 1, "srclite", ""}, {0, 2, "srcshad", ""}}, emboss_type_get,
              emboss_type_set);
    w.bar(33, 23, &s.emboss_level, 0, 127);
    w.integer(33, 27, "#02#~169~light", 0, 127, &s.emboss_level);
    // Both axes run from -32 to 32, so zero, meaning no displacement, sits in the middle of the
    // pad. The two numbers below edit the same pair one axis at a time.
    w.pad(37, 23, 25, 25, -32, 32, -32, 32, &s.emboss_x, &s.emboss_y, emboss_pad_draw);
    w.text(41, 24, "#02#pos");
    w.integer(41, 24, "#02#~169~x", -32, 32, &s.emboss_x);
    w.integer(41, 25, "#02#~169~y", -32, 32, &s.emboss_y);

    // DIFFERENCE
    w.named_switch(33, 29, "DIFFERENCE", &s.difference_on);
    w.options(33, 31, {{0, 0, "difonly", ""}, {0, 1, "srclite", ""}, {0, 2, "srcshad", ""}}, difference_type_get,
              difference_type_set);

    // POSITION
    w.text(17, 17, "#0e#POSITION");
    // Must be static: the kept item stores a pointer to this array, and a local array would be
    // gone once the function returns. Offsets count from (25, 17), so {3, 2} lands at (28, 19)
    // beside position x and {2, 8} at (27, 25) beside shift x. Moving those number rows means
    // moving these labels too.
    static const placed_text_row position_labels[5] = {{0, 0, "#09#~165~~135~rst~134~", "^HELP^"},
                                                       {3, 2, "#09#~135~r~134~", "^HELP^"},
                                                       {3, 3, "#09#~135~r~134~", "^HELP^"},
                                                       {2, 8, "#09#~165~~135~r~134~", "^HELP^"},
                                                       {2, 9, "#09#~165~~135~r~134~", "^HELP^"}};
    // The 5 must match the array length. All five labels share position_reset, so that handler has
    // to tell them apart. The item goes through pfx_keep because the row holds a pointer to it and
    // the braces alone make only a temporary.
    w.add(item_label_list, 25, 17, pfx_keep(label_list_item{5, position_reset, position_labels}));
    pfx_limits.position_pad = w.pad(17, 19, 33, 25, 0, 639, 0, 479, &s.pos_x, &s.pos_y);
    pfx_limits.position_x = w.formatted(22, 19, "%04d#02#~169~x", 0, 639, &s.pos_x);
    pfx_limits.position_y = w.formatted(22, 20, "%04d#02#~169~y", 0, 479, &s.pos_y);
    // One generator field serves the x and y pair, unlike the levels, which have one each.
    w.generator(22, 21, &s.pos_gen, 12, 34);

    // SHIFT
    w.pad(17, 24, 33, 33, -64, 64, -64, 64, &s.shift_x, &s.shift_y);
    w.text(22, 23, "#0e#shift");
    w.integer(22, 25, "#02#~169~x", -64, 64, &s.shift_x);
    w.integer(22, 26, "#02#~169~y", -64, 64, &s.shift_y);
    w.integer(22, 27, "#02#~169~dly", 0, 255, &s.shift_delay);

    // MOSAIC, MOSAIC 8/16
    w.knob_block(17, 29, "MOSAIC", &s.mosaic_size, 0, 255, &s.mosaic_on, &s.mosaic_size_gen, 1, 2);
    // The names carry no values of their own, so their order gives mosaic_type its meaning. Add
    // new names at the end, or stored settings will select a different type. The same holds for
    // dither_type and raster_type.
    w.choice(21, 30, {"#00#SQR", "#00#HOR", "#00#VER"}, &s.mosaic_type);
    w.named_switch(17, 34, "MOSAIC ~8~/~1~~6~", &s.mosaic816_on);
    w.options(17, 36, {{0, 0, " 8", ""}, {4, 0, "8in", ""}, {9, 0, "8sm", ""}, {0, 1, "16", ""}, {4, 1, "16i", ""},
                       {9, 1, "16s", ""}},
              mosaic816_get, mosaic816_set);

    // TRASHHOLD, DITHER, POSTERIZE
    w.knob_block(1, 24, "TRASHHOLD", &s.trashhold_level, 0, 255, &s.trashhold_on, &s.trashhold_level_gen, 1, 2);
    w.mix_switch(9, 25, &s.trashhold_mix);
    // This range stops at 127, while the knob blocks above and below it run to 255.
    w.knob_block(1, 29, "DITHER", &s.dither_level, 0, 127, &s.dither_on, &s.dither_level_gen, 1, 2);
    w.choice(4, 30,
             {"#0a#~183~#00#~4~X~4~V~1~#0a#~182~", "#0a#~183~#00#~4~X~4~V~2~#0a#~182~",
              "#0a#~183~~182~#00#~8~X~8~#0a#~183~~182~", "#0a#~183~#00#~1~~6~X~1~~6~#0a#~182~", "~1~~6~X~1~~6~RN"},
             &s.dither_type);
    w.knob_block(1, 34, "POSTERIZE", &s.posterize_level, 0, 255, &s.posterize_on, &s.posterize_level_gen, 1, 2);

    // Threshold colours
    w.text(1, 17, "#0e#FRNT~167~~156~");
    w.text(9, 17, "#0e#BCGR~167~~156~");
    // The FRNT colour is stored in the high_color fields and BCGR in the low_color fields, each as
    // three separate components passed in red, green, blue order.
    w.colour(2, 18, &s.high_color_r, &s.high_color_g, &s.high_color_b);
    w.colour(10, 18, &s.low_color_r, &s.low_color_g, &s.low_color_b);

    // OFFSET
    w.named_switch(1, 39, "OFFSET", &s.offset_on);
    // Both bounds are 0, so as built the row accepts only map 0. Keeping it in pfx_limits lets the
    // range be set later, when the number of maps is known.
    pfx_limits.offset_map = w.integer(10, 41, "#02#~169~~158~", 0, 0, &s.offset_map);
    w.small_switch(10, 43, "aa", &s.offset_antialias);
    w.bar(1, 41, &s.offset_level, 0, 255);
    w.integer(1, 45, "#02#~169~lvl", 0, 255, &s.offset_level);
    w.generator(9, 45, &s.offset_level_gen, 1, 2);
    // No fixed picture is passed, unlike the zoom preview, so what appears here is left to
    // offset_map_draw.
    w.picture_view(5, 41, nullptr, offset_map_input, offset_map_draw);
    w.text(11, 39, "#02#map~146~");
    w.text(14, 40, "#02#~157~");

    // FEEDBACK
    w.named_switch(33, 39, "FEEDBACK", &s.feedback_on);
    w.bar_block(33, 41, &s.feedback_level, 0, 255);
    w.fader_choice(37, 41, &s.feedback_fader);
    w.dir_switch(37, 42, &s.feedback_level_dir);
    w.generator(37, 43, &s.feedback_level_gen, 1, 2);

    // RASTER
    w.named_switch(33, 35, "RASTER", &s.raster_on);
    w.choice(33, 37,
             {"#00#~2~X~2~V~1~", "#00#~2~X~2~V~2~", "#00#~2~X~2~V~3~", "#00#~4~X~4~V~1~", "#00#~4~X~4~V~2~",
              "#00#~4~X~4~V~3~", "#00#~4~X~4~V~4~", "#00#~8~X~8~V~1~"},
             &s.raster_type);

    // FONT
    w.named_switch(17, 39, "FONT", &s.font_on);
    w.mix_switch(25, 39, &s.font_mix);
    // The row and pfx_limits.font_face share this one object, so a change made through pfx_limits
    // shows in the page without rebuilding it. Names come from the font_name callback instead of a
    // fixed list.
    auto *faces = pfx_keep(choice_name_cb_item{0, &s.font_face, -1, font_name});
    w.add(item_choice_name_cb, 17, 41, faces);
    pfx_limits.font_face = faces;
    w.add(item_button, 18, 43, pfx_keep(button_item{"#09#~133~SNAP~2~FMAP~134~", snap_fmap_click, "^HELP^"}));
    w.switch_cycle(17, 45, "SCREENSHOT", screenshot_get, screenshot_set);

    w.generator_block(1, 1);
    w.generator_block(21, 2);
    // Has to stay the last call on the writer, since rows added afterwards would be missing from
    // the returned vector.
    return w.finish();
}
