// The posteffects keywords: which field each sets and how its value is read.
#include "core/frames.h"
#include "posteffects/commands.h"
#include "posteffects/module_data.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The field of a row: its offset and width in pfx_state.
struct at {
    // Bytes from the start of pfx_state. Sixteen bits hold offsets up to 65535.
    uint16_t offset;
    // pfx_field_get and pfx_field_set move fields of 1 or 4 bytes; 0 is used by rows without a
    // field of their own.
    uint8_t width;
};

// Takes offset and size from the declaration itself, so moving a field or changing it between one
// and four bytes needs no edit in the table. The casts are needed because braces refuse to narrow
// size_t.
#define AT(field) at{static_cast<uint16_t>(offsetof(pfx_state, field)), static_cast<uint8_t>(sizeof(pfx_state::field))}

// Base of the row builders below. They are constexpr, so rows can be computed at compile time.
constexpr pfx_command_row make(const char *keyword, pfx_form form, at field)
{
    // Zeroes the members first, so those a builder does not set are null or 0. pfx_field_get and
    // pfx_field_set depend on this: a null global sends them to the state.
    pfx_command_row r{};
    r.keyword = keyword;
    r.form = form;
    r.offset = field.offset;
    r.width = field.width;
    return r;
}

// A number kept within lo and hi. With a limit other than the fixed one, pfx_command_high works
// out the upper bound when a line is read, which is why pos_x and font_face pass 0 as hi. An
// action, if given, runs after the value is stored.
constexpr pfx_command_row num(const char *keyword, at field, int32_t lo, int32_t hi,
                              pfx_limit limit = pfx_limit_fixed, pfx_action action = pfx_action_none)
{
    pfx_command_row r = make(keyword, pfx_form_number, field);
    r.lo = lo;
    r.hi = hi;
    r.limit = limit;
    r.action = action;
    return r;
}

// A number that lives in a variable outside pfx_state, such as twirl_level. It is shared, so a
// line run for one channel changes it for all of them, and copying a state does not carry it
// along.
constexpr pfx_command_row global(const char *keyword, int32_t *value, int32_t lo, int32_t hi)
{
    // The offset 0 is never used to reach the state, because both field functions test global
    // first. The width 4 matches the int32_t behind the pointer.
    pfx_command_row r = make(keyword, pfx_form_number, at{0, 4});
    r.lo = lo;
    r.hi = hi;
    r.global = value;
    return r;
}

// A generator choice, read by pfx_selector_parse, which returns one byte.
constexpr pfx_command_row sel(const char *keyword, at field) { return make(keyword, pfx_form_selector, field); }

// An on/off field. The form decides what an empty or unknown word does, so it is passed in by each
// row.
constexpr pfx_command_row flag(const char *keyword, pfx_form form, at field, pfx_action action = pfx_action_none)
{
    pfx_command_row r = make(keyword, form, field);
    r.action = action;
    return r;
}

// A choice by number or by name: "mosaic_type 2" and "mosaic_type ver" both store 2. The stored
// value is the item's place in items, counted from 0.
constexpr pfx_command_row list(const char *keyword, at field, const char *items)
{
    pfx_command_row r = make(keyword, pfx_form_list, field);
    r.items = items;
    return r;
}

// A choice by exact name only. "font_mix rgb" stores 1, while "font_mix 1" matches no item and
// leaves the field alone.
constexpr pfx_command_row names(const char *keyword, at field, const char *items)
{
    pfx_command_row r = make(keyword, pfx_form_names, field);
    r.items = items;
    return r;
}

// A switch that can also take values in the same line. value_key and third_key are keywords of
// other rows and are looked up while the line runs, so a key that matches no row is skipped
// without a message. even_empty passes an empty value on to the value row too. The action belongs
// to the switch and runs when the effect goes on, not when it goes off.
constexpr pfx_command_row effect(const char *keyword, at on, const char *value_key,
                                 const char *third_key = nullptr, uint8_t even_empty = 0,
                                 pfx_action action = pfx_action_none)
{
    pfx_command_row r = make(keyword, pfx_form_effect, on);
    r.value_key = value_key;
    r.third_key = third_key;
    r.even_empty = even_empty;
    r.action = action;
    return r;
}

// A keyword that is a whole command in itself: "red_50%" stores 127 in red_level, and text after
// it is ignored.
constexpr pfx_command_row constant(const char *keyword, at field, int32_t value)
{
    pfx_command_row r = make(keyword, pfx_form_constant, field);
    // store_value reads the value from lo; setting hi as well keeps the range consistent for
    // pfx_command_high.
    r.lo = r.hi = value;
    return r;
}

// For forms whose handlers in run_row pick their fields themselves. With width 0, pfx_field_get
// returns 0 and pfx_field_set writes nothing, so a generic access to such a row does no harm to
// the first bytes of the state.
constexpr pfx_command_row special(const char *keyword, pfx_form form) { return make(keyword, form, at{0, 0}); }

// Only the red field is named; green and blue are reached from its offset, which ties these rows
// to the layout checked below.
constexpr pfx_command_row colour(const char *keyword, at red) { return make(keyword, pfx_form_colour, red); }

// The colour rows store red, green and blue 8 and 16 bytes apart.
static_assert(offsetof(pfx_state, high_color_g) == offsetof(pfx_state, high_color_r) + 8);
// Putting another field between the parts stops the build here, instead of letting a colour
// command write into a neighbour.
static_assert(offsetof(pfx_state, high_color_b) == offsetof(pfx_state, high_color_r) + 16);
static_assert(offsetof(pfx_state, low_color_b) == offsetof(pfx_state, low_color_r) + 16);
static_assert(offsetof(pfx_state, grad_high_color_b) == offsetof(pfx_state, grad_high_color_r) + 16);
static_assert(offsetof(pfx_state, grad_low_color_b) == offsetof(pfx_state, grad_low_color_r) + 16);

// The place of a name is the number stored in the state: "cross" is 0, "add" 4 and "lumacutinv" 9.
// Inserting or reordering names would change what stored numbers mean. Feedback, merge and
// grad_map share this list; the overlay has a longer one with "alfa" added as 10, so the first ten
// agree.
constexpr const char *faders = "cross|lumakey|lumashade|colorize|add|addsatur|dif|offset|lumacut|lumacutinv";
// Shared by luma_pixel_type and luma_blur_type, with "light_luma" as 0 and "dark_rgb" as 3.
constexpr const char *luma_types = "light_luma|dark_luma|light_rgb|dark_rgb";
// "up" is 0 and "down" is 1 for each of the level_dir rows.
constexpr const char *up_down = "up|down";
// Used for both emboss_type and difference_type, so a change here affects two effects.
constexpr const char *emboss_types = "normal|light|shadow";

// Short names that keep the table rows readable. With this one an unrecognised word leaves the
// field as it was.
constexpr pfx_form tristate = pfx_form_tristate;
// Like tristate, but the keyword alone switches on: a bare "nega" sets nega_on to 1.
constexpr pfx_form tristate_on = pfx_form_tristate_empty_on;
// Anything but "off" and "0" counts as on, so there is no word that leaves the field alone.
constexpr pfx_form switched = pfx_form_switch;
// Stores what str_to_bool makes of the word, so the field is written for any text.
constexpr pfx_form boolean = pfx_form_bool;

} // namespace

// One row per keyword. Keywords have to stay unique, because the lookup takes the first match and
// a later duplicate would never be reached. Several keywords may share a field: "strobo" and
// "strobo_nega" both set strobo_on, and "twirl" and "lens" both set lens_twirl_on and differ in
// their action. An effect row needs its value rows in this table too: "mosaic 20" works by finding
// "mosaic_size". A new row needs a field of 1 or 4 bytes, and for a one-byte field a range that
// fits into it.
const pfx_command_row pfx_command_table[] = {
    // Chain control and resets.
    special("init", pfx_form_reset),
    special("reset", pfx_form_reset),
    constant("allfx_on", AT(allfx_on), 1),
    constant("allfx_off", AT(allfx_on), 0),
    constant("plusfx_on", AT(plusfx_on), 1),
    constant("plusfx_off", AT(plusfx_on), 0),
    num("plusfx_pos", AT(plusfx_pos), 0, 3),

    // Simple switches.
    flag("nega", tristate_on, AT(nega_on)),
    flag("strobo_nega", tristate, AT(strobo_on), pfx_action_strobo_phase),
    flag("strobo", tristate, AT(strobo_on), pfx_action_strobo_phase),
    num("strobo_delay", AT(strobo_delay), 0, 255),
    flag("strobo_xfd", boolean, AT(strobo_xfd)),
    flag("flip_hor", tristate_on, AT(flip_hor)),
    flag("flip_ver", tristate_on, AT(flip_ver)),
    flag("mirror_hor", tristate_on, AT(mirror_hor)),
    flag("mirror_ver", tristate_on, AT(mirror_ver)),
    flag("mirror_hor_cross", tristate_on, AT(mirror_hor_cross)),
    flag("mirror_ver_cross", tristate_on, AT(mirror_ver_cross)),

    // Zoom and mosaic.
    effect("zoom", AT(zoom_on), "zoom_size"),
    num("zoom_size", AT(zoom_size), 0, 640, pfx_limit_zoom, pfx_action_zoom_table),
    sel("zoom_size_gen", AT(zoom_size_gen)),
    flag("zoom_aa", switched, AT(zoom_aa)),
    flag("zoom2x", switched, AT(zoom2x_on), pfx_action_zoom2x_target),
    flag("zoom2x_mouse", boolean, AT(zoom2x_mouse)),
    num("zoom2x_pos_x", AT(zoom2x_pos_x), 0, 0, pfx_limit_width_last),
    num("zoom2x_pos_y", AT(zoom2x_pos_y), 0, 0, pfx_limit_height_last),
    effect("mosaic", AT(mosaic_on), "mosaic_size"),
    list("mosaic_type", AT(mosaic_type), "sqr|hor|ver"),
    num("mosaic_size", AT(mosaic_size), 0, 255),
    sel("mosaic_size_gen", AT(mosaic_size_gen)),
    effect("mosaic816", AT(mosaic816_on), "mosaic816_type"),
    list("mosaic816_type", AT(mosaic816_type), "8|8_interpol|8_smooth|16|16_interpol|16_smooth"),
    effect("vectorize", AT(vectorize_on), "vectorize_level"),
    num("vectorize_level", AT(vectorize_level), 200, 1000),
    sel("vecetoriz_level_gen", AT(vectorize_level_gen)),
    names("vectorize_type", AT(vectorize_type), "wire_luma|flat_luma"),
    effect("blur", AT(blur_on), "blur_size"),
    num("blur_size", AT(blur_size), 1, 6),

    // Shift and tone.
    num("pos_x", AT(pos_x), 0, 0, pfx_limit_width_last),
    num("pos_y", AT(pos_y), 0, 0, pfx_limit_height_last),
    sel("pos_gen", AT(pos_gen)),
    num("shift_x", AT(shift_x), -64, 64),
    num("shift_y", AT(shift_y), -64, 64),
    num("shift_delay", AT(shift_delay), 0, 255),
    flag("gray", switched, AT(gray_on)),
    effect("trashhold", AT(trashhold_on), "trashhold_level", "trashhold_mix"),
    names("trashhold_mix", AT(trashhold_mix), "luma|rgb"),
    num("trashhold_level", AT(trashhold_level), 0, 255),
    sel("trashhold_level_gen", AT(trashhold_level_gen)),
    colour("high_color", AT(high_color_r)),
    colour("low_color", AT(low_color_r)),
    effect("posterize", AT(posterize_on), "posterize_level", nullptr, 1),
    num("posterize_level", AT(posterize_level), 0, 255),
    sel("posterize_level_gen", AT(posterize_level_gen)),
    effect("dither", AT(dither_on), "dither_level", "dither_type", 1),
    num("dither_type", AT(dither_type), 0, 4),
    num("dither_level", AT(dither_level), 0, 127),
    sel("dither_level_gen", AT(dither_level_gen)),
    effect("twirl", AT(lens_twirl_on), "twirl_level", nullptr, 1, pfx_action_twirl_mode),
    global("twirl_level", &twirl_level, 0, 255),
    effect("lens", AT(lens_twirl_on), "lens_level", nullptr, 1, pfx_action_lens_mode),
    global("lens_level", &lens_level, 0, 255),
    effect("font", AT(font_on), "font_face", "font_mix", 1),
    num("font_face", AT(font_face), 0, 0, pfx_limit_fonts),
    names("font_mix", AT(font_mix), "luma|rgb"),
    effect("hue", AT(hue_on), "hue_level", nullptr, 1),
    num("hue_level", AT(hue_level), 0, 383),
    sel("hue_level_gen", AT(hue_level_gen)),
    num("red_level", AT(red_level), 0, 255),
    num("green_level", AT(green_level), 0, 255),
    num("blue_level", AT(blue_level), 0, 255),
    constant("red_on", AT(red_level), 255),
    constant("red_75%", AT(red_level), 191),
    constant("red_50%", AT(red_level), 127),
    constant("red_25%", AT(red_level), 63),
    constant("red_off", AT(red_level), 0),
    constant("green_on", AT(green_level), 255),
    constant("green_75%", AT(green_level), 191),
    constant("green_50%", AT(green_level), 127),
    constant("green_25%", AT(green_level), 63),
    constant("green_off", AT(green_level), 0),
    constant("blue_on", AT(blue_level), 255),
    constant("blue_75%", AT(blue_level), 191),
    constant("blue_50%", AT(blue_level), 127),
    constant("blue_25%", AT(blue_level), 63),
    constant("blue_off", AT(blue_level), 0),
    sel("red_level_gen", AT(red_level_gen)),
    sel("green_level_gen", AT(green_level_gen)),
    sel("blue_level_gen", AT(blue_level_gen)),
    special("rgb_level", pfx_form_rgb_level),
    effect("vertical3d", AT(vertical3d_on), "vertical3d_size", "vertical3d_type"),
    list("vertical3d_type", AT(vertical3d_type), "line_luma|line_rgb|wire_luma|wire_rgb|alfa_luma"),
    num("vertical3d_size", AT(vertical3d_size), 0, 255),
    sel("vertical3d_size_gen", AT(vertical3d_size_gen)),
    effect("3dsphere", AT(sphere3d_on), "3dsphere_size", "3dsphere_type"),
    num("3dsphere_size", AT(sphere3d_size), 0, 255),
    names("3dsphere_type", AT(sphere3d_type), "light|dark"),
    sel("3dsphere_size_gen", AT(sphere3d_size_gen)),
    effect("emboss", AT(emboss_on), "emboss_type"),
    names("emboss_type", AT(emboss_type), emboss_types),
    num("emboss_level", AT(emboss_level), 0, 127),
    num("emboss_x", AT(emboss_x), -32, 32),
    num("emboss_y", AT(emboss_y), -32, 32),
    effect("difference", AT(difference_on), "difference_type"),
    names("difference_type", AT(difference_type), emboss_types),
    effect("luma_pixel", AT(luma_pixel_on), "luma_pixel_size", "luma_pixel_type"),
    names("luma_pixel_type", AT(luma_pixel_type), luma_types),
    num("luma_pixel_size", AT(luma_pixel_size), 0, 255),
    sel("luma_pixel_size_gen", AT(luma_pixel_size_gen)),
    effect("luma_blur", AT(luma_blur_on), "luma_blur_size", "luma_blur_type"),
    names("luma_blur_type", AT(luma_blur_type), luma_types),
    num("luma_blur_size", AT(luma_blur_size), 0, 255),
    sel("luma_blur_size_gen", AT(luma_blur_size_gen)),
    effect("emboss_blur", AT(emboss_blur_on), "emboss_blur_size"),
    num("emboss_blur_size", AT(emboss_blur_size), 0, 255),
    sel("emboss_blur_size_gen", AT(emboss_blur_size_gen)),
    effect("pixelate_interpol", AT(pixelate_interpol_on), "pixelate_interpol_size"),
    num("pixelate_interpol_size", AT(pixelate_interpol_size), 0, 255),
    sel("pixelate_interpol_size_gen", AT(pixelate_interpol_size_gen)),
    effect("offset", AT(offset_on), "offset_level"),
    flag("offset_antialias", boolean, AT(offset_antialias)),
    num("offset_map", AT(offset_map), 0, 0, pfx_limit_offset_maps),
    num("offset_level", AT(offset_level), 0, 255),
    sel("offset_level_gen", AT(offset_level_gen)),
    effect("gausian", AT(gausian_on), "gausian_size"),
    num("gausian_size", AT(gausian_size), 0, 255),
    num("gausian_type", AT(gausian_type), 0, 2),
    sel("gausian_size_gen", AT(gausian_size_gen)),
    effect("modulo", AT(modulo_on), "modulo_type"),
    num("modulo_type", AT(modulo_type), 0, 2),
    effect("countour", AT(countour_on), "countour_step", "countour_type"),
    names("countour_type", AT(countour_type), "cntr_luma|light_luma|dark_luma|cntr_rgb|light_rgb|dark_rgb"),
    num("countour_step", AT(countour_step), 16, 255),
    sel("countour_step_gen", AT(countour_step_gen)),

    // Layers, feedback and geometry.
    effect("feedback", AT(feedback_on), "feedback_level", "feedback_fader"),
    list("feedback_fader", AT(feedback_fader), faders),
    num("feedback_level", AT(feedback_level), 0, 255),
    names("feedback_level_dir", AT(feedback_level_dir), up_down),
    sel("feedback_level_gen", AT(feedback_level_gen)),
    effect("merge", AT(merge_on), "merge_level", "merge_fader"),
    list("merge_fader", AT(merge_fader), faders),
    num("merge_level", AT(merge_level), 0, 255),
    names("merge_level_dir", AT(merge_level_dir), up_down),
    sel("merge_level_gen", AT(merge_level_gen)),
    flag("merge_swap", switched, AT(merge_swap_on)),
    effect("gamma", AT(gamma_on), "gamma_level"),
    num("gamma_level", AT(gamma_level), 0, 255),
    sel("gamma_level_gen", AT(gamma_level_gen)),
    effect("gapper", AT(gapper_on), "gapper_frames", nullptr, 0, pfx_action_gapper_pending),
    num("gapper_frames", AT(gapper_frames), 2, 64, pfx_limit_fixed, pfx_action_gapper_pending),
    flag("gapper_xfd", boolean, AT(gapper_xfd)),
    effect("saturation", AT(saturation_on), "saturation_level"),
    num("saturation_level", AT(saturation_level), 0, 127),
    sel("saturation_level_gen", AT(saturation_level_gen)),
    flag("3dplane", switched, AT(plane3d_on)),
    num("3dplane_angle_x", AT(plane3d_angle_x), 0, 511),
    num("3dplane_angle_y", AT(plane3d_angle_y), 0, 511),
    num("3dplane_angle_z", AT(plane3d_angle_z), 0, 511),
    sel("3dplane_angle_gen", AT(plane3d_angle_gen)),
    names("3dplane_angle_control", AT(plane3d_angle_control), "x|y|z"),
    num("3dplane_scale", AT(plane3d_scale), 0, 255),
    num("3dplane_pos_x", AT(plane3d_pos_x), -64, 64),
    num("3dplane_pos_y", AT(plane3d_pos_y), -64, 64),
    effect("raster", AT(raster_on), "raster_type"),
    num("raster_type", AT(raster_type), 0, 7),
    effect("stretch", AT(stretch_on), "stretch_level", "stretch_type"),
    names("stretch_type", AT(stretch_type), "hor|ver|skew_hor|skew_ver"),
    num("stretch_level", AT(stretch_level), 0, 255),
    sel("stretch_level_gen", AT(stretch_level_gen)),
    effect("tile", AT(tile_on), "tile_size"),
    num("tile_size", AT(tile_size), 0, 255),
    sel("tile_size_gen", AT(tile_size_gen)),
    effect("copper", AT(copper_on), "copper_level", "copper_type"),
    names("copper_type", AT(copper_type), "left|right|top|bottom|all|left_right|top_bottom"),
    num("copper_level", AT(copper_level), 0, 255),
    sel("copper_level_gen", AT(copper_level_gen)),
    flag("copper_shade", tristate, AT(copper_shade)),
    effect("kaleido", AT(kaleido_on), "kaleido_size", "kaleido_type"),
    names("kaleido_type", AT(kaleido_type), "v1|v2"),
    num("kaleido_size", AT(kaleido_size), 32, 0, pfx_limit_height),
    sel("kaleido_size_gen", AT(kaleido_size_gen)),
    num("kaleido_rot", AT(kaleido_rot), -64, 64),
    num("kaleido_pos_x", AT(kaleido_pos_x), -64, 64),
    num("kaleido_pos_y", AT(kaleido_pos_y), -64, 64),
    effect("histodistort", AT(histodistort_on), "histodistort_level"),
    num("histodistort_level", AT(histodistort_level), 0, 320),
    sel("histodistort_level_gen", AT(histodistort_level_gen)),
    effect("anaglyph", AT(anaglyph_on), "anaglyph_level", "anaglyph_type"),
    num("anaglyph_level", AT(anaglyph_level), 0, 320),
    sel("anaglyph_level_gen", AT(anaglyph_level_gen)),
    names("anaglyph_type", AT(anaglyph_type), "r-b|r-g"),
    effect("median", AT(median_on), "median_level", "median_type", 1),
    list("median_type", AT(median_type), "hor|ver"),
    num("median_level", AT(median_level), 0, 127),
    sel("median_level_gen", AT(median_level_gen)),
    flag("crt", switched, AT(crt_on)),
    list("crt_type", AT(crt_type), "v1|v2|v3"),
    flag("sharpen", switched, AT(sharpen_on)),

    // Pictures, colour and blocks.
    effect("overlay", AT(overlay_on), "overlay_level", "overlay_fader"),
    special("overlay_pic", pfx_form_overlay_pic),
    list("overlay_fader", AT(overlay_fader),
         "cross|lumakey|lumashade|colorize|add|addsatur|dif|offset|lumacut|lumacutinv|alfa"),
    num("overlay_level", AT(overlay_level), 0, 255),
    names("overlay_level_dir", AT(overlay_level_dir), up_down),
    num("overlay_pic_len", AT(overlay_pic_len), 0, 999),
    sel("overlay_pic_len_gen", AT(overlay_pic_len_gen)),
    num("overlay_pos_x", AT(overlay_pos_x), -9999, 9999),
    num("overlay_pos_y", AT(overlay_pos_y), -9999, 9999),
    sel("overlay_pos_gen", AT(overlay_pos_gen)),
    flag("rgb_split", switched, AT(rgb_split_on)),
    num("rgb_split_level", AT(rgb_split_level), 0, 127),
    list("rgb_split_level_type", AT(rgb_split_level_type), "int|rot|int+rot"),
    sel("rgb_split_level_gen", AT(rgb_split_level_gen)),
    num("rgb_split_rx", AT(rgb_split_rx), -9999, 9999),
    num("rgb_split_ry", AT(rgb_split_ry), -9999, 9999),
    num("rgb_split_gx", AT(rgb_split_gx), -9999, 9999),
    num("rgb_split_gy", AT(rgb_split_gy), -9999, 9999),
    num("rgb_split_bx", AT(rgb_split_bx), -9999, 9999),
    num("rgb_split_by", AT(rgb_split_by), -9999, 9999),
    num("rgb_split_r_wrap", AT(rgb_split_r_wrap), 0, 1),
    num("rgb_split_g_wrap", AT(rgb_split_g_wrap), 0, 1),
    num("rgb_split_b_wrap", AT(rgb_split_b_wrap), 0, 1),
    sel("rgb_split_r_gen", AT(rgb_split_r_gen)),
    sel("rgb_split_g_gen", AT(rgb_split_g_gen)),
    sel("rgb_split_b_gen", AT(rgb_split_b_gen)),
    effect("grad_map", AT(grad_map_on), "grad_map_level"),
    special("grad_map_pic", pfx_form_grad_map_pic),
    num("grad_map_inv", AT(grad_map_inv), 0, 1),
    num("grad_map_level", AT(grad_map_level), 0, 255),
    names("grad_map_level_dir", AT(grad_map_level_dir), up_down),
    sel("grad_map_level_gen", AT(grad_map_level_gen)),
    list("grad_map_fader", AT(grad_map_fader), faders),
    colour("grad_high_color", AT(grad_high_color_r)),
    colour("grad_low_color", AT(grad_low_color_r)),
    // 256 is the reset value, so a written state keeps its period.
    num("grad_interval", AT(grad_interval), 0, 256),
    num("grad_interval_pos", AT(grad_interval_pos), 0, 255),
    list("grad_interval_type", AT(grad_interval_type), "saw|trg|sin|sqr|rnd"),
    sel("grad_interval_gen", AT(grad_interval_gen)),
    sel("grad_interval_pos_gen", AT(grad_interval_pos_gen)),
    effect("block_swap", AT(block_swap_on), "block_swap_rand"),
    num("block_swap_size", AT(block_swap_size), 16, 512),
    sel("block_swap_size_gen", AT(block_swap_size_gen)),
    list("block_swap_type", AT(block_swap_type), "sqr|hor|ver"),
    num("block_swap_rand", AT(block_swap_rand), 0, 512),
    sel("block_swap_rand_gen", AT(block_swap_rand_gen)),
    list("block_swap_rand_type", AT(block_swap_rand_type), "all|hor|ver"),
    num("block_swap_rand_seed", AT(block_swap_rand_seed), 0, 256),
    effect("pixel_sort", AT(pixel_sort_on), "pixel_sort_type"),
    list("pixel_sort_type", AT(pixel_sort_type), "rgb_asc|rgb_dsc|gray_asc|gray_dsc"),

    // Stroke-painter settings.
    flag("gpf_on", tristate, AT(gpf_on)),
    flag("gpf_fill", tristate, AT(gpf_fill)),
    num("gpf_shader", AT(gpf_shader), 0, 4),
    num("gpf_alfa", AT(gpf_alfa), 0, 255),
    num("gpf_pixel_start_dist", AT(gpf_pixel_start_dist), 0, 255),
    num("gpf_pixel_dist", AT(gpf_pixel_dist), 0, 255),
    num("gpf_pixel_similiar", AT(gpf_pixel_similiar), 1, 128),
    num("gpf_angle_start", AT(gpf_angle_start), 0, 359),
    num("gpf_angle_start_rand", AT(gpf_angle_start_rand), 0, 359),
    // 360 is the reset value, so a written state keeps its arc.
    num("gpf_arc_length", AT(gpf_arc_length), 0, 360),
    num("gpf_dist_fade", AT(gpf_dist_fade), 0, 100),
    num("gpf_steps", AT(gpf_steps), 0, 5000),
    num("gpf_walk_steps", AT(gpf_walk_steps), 0, 500),

    // Generators and pipeline.
    special("gen", pfx_form_gen),
    special("pipeline", pfx_form_pipeline),
};

// Taken from the array, so added rows are counted without an edit.
const int pfx_command_count = static_cast<int>(std::size(pfx_command_table));

// The result points into the constant table, so it stays valid and must not be freed. The keyword
// must not be null, since it goes straight to strcmp.
const pfx_command_row *pfx_command_find(const char *keyword)
{
    // A linear search with an exact, case-sensitive comparison. An effect line may come through
    // here three times: for its own keyword, its value row and its third row.
    for (const pfx_command_row &row : pfx_command_table)
        if (std::strcmp(row.keyword, keyword) == 0)
            return &row;
    // Callers have to test for this; pfx_command_line drops the line, and run_effect skips that
    // value.
    return nullptr;
}

// Worked out on each call, so a new render size or a newly loaded list counts from the next line
// on. Values already stored are not clamped again.
int32_t pfx_command_high(const pfx_command_row &row)
{
    int32_t hi = row.hi;
    switch (row.limit) {
    case pfx_limit_fixed: break;
    // Positions count from 0, so a width of 640 allows up to 639.
    case pfx_limit_width_last: hi = render_size.width - 1; break;
    case pfx_limit_height_last: hi = render_size.height - 1; break;
    // A size rather than a position, so the full height is allowed.
    case pfx_limit_height: hi = render_size.height; break;
    // A margin above half the width would reach past the frame.
    case pfx_limit_zoom: hi = std::min(row.hi, render_size.width / 2); break;
    // With no font loaded this is -1, which the last line of the function lifts to the row's lower
    // bound of 0.
    case pfx_limit_fonts: hi = pfx_font_count - 1; break;
    case pfx_limit_offset_maps: hi = pfx_offset_map_count - 1; break;
    }
    // Keeps the range from turning over. kaleido_size starts at 32, so a render height of 24 gives
    // 32 to 32 and not an upper bound below the lower one.
    return std::max(hi, row.lo);
}

// Reads a field as a plain number whatever its width, so callers such as store_list need not know
// its type.
int32_t pfx_field_get(const pfx_state &state, const pfx_command_row &row)
{
    if (row.global)
        return *row.global;
    // Byte pointers may look into any object, which makes the offset arithmetic and the reads
    // below legal.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&state) + row.offset;
    // Unsigned, so a one-byte field comes back as 0 to 255 and never negative.
    if (row.width == 1)
        return *bytes;
    if (row.width == 4) {
        int32_t value;
        // memcpy avoids reading the bytes through a pointer of another type and makes no demand on
        // alignment. Signed values such as a shift_x of -64 come back unchanged if the field has
        // four bytes.
        std::memcpy(&value, bytes, 4);
        return value;
    }
    return 0;
}

// The counterpart of pfx_field_get and the last step of the generic forms. It checks no range: the
// caller must have clamped or looked up the value first, as store_value does.
void pfx_field_set(pfx_state &state, const pfx_command_row &row, int32_t value)
{
    if (row.global) {
        *row.global = value;
        // Leaves before the state is touched; the row's offset 0 would otherwise point at its
        // first bytes.
        return;
    }
    auto *bytes = reinterpret_cast<unsigned char *>(&state) + row.offset;
    // Only the low byte is kept, so 300 would be stored as 44. The limits of a row on a one-byte
    // field therefore have to stay within 0 to 255. A width other than 1 or 4 falls through both
    // branches and writes nothing.
    if (row.width == 1)
        *bytes = static_cast<unsigned char>(value);
    else if (row.width == 4)
        std::memcpy(bytes, &value, 4);
}
