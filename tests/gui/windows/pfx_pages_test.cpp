// The parameter pages SET 1, SET 2 and SET 3: every bound item by type, cell, field and
// range against the pages' tables, and the callbacks of the special items.
#include "faders/maps.h"
#include "gui/map_previews.h"
#include "gui/windows/mixer_windows.h"
#include "gui/windows/pfx_internal.h"
#include "gui/windows/pfx_page_writer.h"
#include "posteffects/module_data.h"
#include "tests/gui/windows/pfx_windows_fixture.h"
#include "tests/support/render_size_scope.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Short names for the item types, to keep the tables below narrow. They equal the item_ constants,
// so a row's type compares directly with a panel item's type, and the names can serve as case
// labels in bound_items.
enum : int32_t {
    FAD = item_fader,
    INT = item_int,
    FMT = item_int_format,
    KNB = item_knob,
    TGL = item_toggle,
    CHC = item_choice,
    GEN = item_generator_selector,
    PAD = item_xy_pad,
    COL = item_colour_picker,
};

// A bound item: for choices lo..hi is 0..count - 1, for generator selectors the two home
// codes, for pads the x range, for toggles and colour pickers 0..0; the field is the x
// field of a pad and the red one of a colour picker.
struct bound_row {
    // Kind of item and its cell on the page, in character columns and rows, as the panel item
    // itself stores them.
    int32_t type, col, row;
    // Text that goes into the description. field_of looks it up by offset, so rows sharing an
    // offset must also share this text, or an item would be described under the name of the first
    // such row.
    const char *field;
    // Byte offset in pfx_state. SIZE_MAX marks a value that lives outside the state; no pointer
    // into the state yields that offset, so such a row can't be picked by the lookup in field_of.
    size_t offset;
    int32_t lo, hi;
};
// Builds a row from a field of pfx_state. The name is used twice, as text and in offsetof, so the
// two can't drift apart and a field that doesn't exist fails to compile.
#define B(type, col, row, field, lo, hi) {type, col, row, #field, offsetof(pfx_state, field), lo, hi}
// A toggle row. Toggles have no range, so 0..0 is a placeholder that must match the zeros
// bound_items passes for them.
#define S(col, row, field) B(TGL, col, row, field, 0, 0)

// The order of rows is free, since both sides are sorted before comparison, but repeats count. One
// field may have several rows, one per control: red_level has a bar at (1, 1) and an integer at
// (13, 2). A pad's row covers its x field alone; the y field is checked in
// PadsBindTheirSecondFieldWithItsRange.
const std::vector<bound_row> set1 = {
    S(33, 1, gray_on), S(33, 3, nega_on),
    // STROBO
    S(41, 1, strobo_xfd), B(INT, 43, 5, strobo_delay, 0, 255),
    // LEVELS
    B(FAD, 1, 1, red_level, 0, 255), B(FAD, 5, 1, green_level, 0, 255), B(FAD, 9, 1, blue_level, 0, 255),
    B(INT, 13, 2, red_level, 0, 255), B(INT, 13, 3, green_level, 0, 255), B(INT, 13, 4, blue_level, 0, 255),
    B(GEN, 23, 2, red_level_gen, 1, 2), B(GEN, 23, 3, green_level_gen, 1, 2), B(GEN, 23, 4, blue_level_gen, 1, 2),
    // BLUR
    S(33, 11, blur_on), B(FAD, 33, 13, blur_size, 1, 6),
    // ZOOM2X (maxima of the frame: 640 x 480)
    B(FMT, 6, 13, zoom2x_pos_x, 0, 639), B(FMT, 6, 14, zoom2x_pos_y, 0, 479), S(6, 15, zoom2x_mouse),
    // ZOOM
    B(FAD, 17, 11, zoom_size, 0, 640), B(INT, 17, 15, zoom_size, 0, 640), S(21, 11, zoom_on), S(26, 11, zoom_aa),
    B(GEN, 21, 13, zoom_size_gen, 1, 2),
    // FLIP, MIRROR, MIRROR SMOOTH
    S(1, 9, flip_hor), S(8, 9, flip_ver), S(17, 9, mirror_hor), S(24, 9, mirror_ver), S(33, 9, mirror_hor_cross),
    S(40, 9, mirror_ver_cross),
    // EMBOSS, DIFFERENCE
    S(33, 17, emboss_on), B(FAD, 33, 23, emboss_level, 0, 127), B(INT, 33, 27, emboss_level, 0, 127),
    B(PAD, 37, 23, emboss_x, -32, 32), B(INT, 41, 24, emboss_x, -32, 32), B(INT, 41, 25, emboss_y, -32, 32),
    S(33, 29, difference_on),
    // POSITION, SHIFT
    B(PAD, 17, 19, pos_x, 0, 639), B(FMT, 22, 19, pos_x, 0, 639), B(FMT, 22, 20, pos_y, 0, 479),
    B(GEN, 22, 21, pos_gen, 12, 34), B(PAD, 17, 24, shift_x, -64, 64), B(INT, 22, 25, shift_x, -64, 64),
    B(INT, 22, 26, shift_y, -64, 64), B(INT, 22, 27, shift_delay, 0, 255),
    // MOSAIC, MOSAIC 8/16
    B(KNB, 17, 29, mosaic_size, 0, 255), B(INT, 17, 32, mosaic_size, 0, 255), S(20, 29, mosaic_on),
    B(GEN, 25, 29, mosaic_size_gen, 1, 2), B(CHC, 21, 30, mosaic_type, 0, 2), S(17, 34, mosaic816_on),
    // TRASHHOLD, DITHER, POSTERIZE
    B(KNB, 1, 24, trashhold_level, 0, 255), B(INT, 1, 27, trashhold_level, 0, 255), S(4, 24, trashhold_on),
    B(GEN, 9, 24, trashhold_level_gen, 1, 2), S(9, 25, trashhold_mix),
    B(KNB, 1, 29, dither_level, 0, 127), B(INT, 1, 32, dither_level, 0, 127), S(4, 29, dither_on),
    B(GEN, 9, 29, dither_level_gen, 1, 2), B(CHC, 4, 30, dither_type, 0, 4),
    B(KNB, 1, 34, posterize_level, 0, 255), B(INT, 1, 37, posterize_level, 0, 255), S(4, 34, posterize_on),
    B(GEN, 9, 34, posterize_level_gen, 1, 2),
    // Threshold colours
    B(COL, 2, 18, high_color_r, 0, 0), B(COL, 10, 18, low_color_r, 0, 0),
    // OFFSET (no offset maps loaded: the map's maximum stays 0)
    S(1, 39, offset_on), B(INT, 10, 41, offset_map, 0, 0), S(10, 43, offset_antialias),
    B(FAD, 1, 41, offset_level, 0, 255), B(INT, 1, 45, offset_level, 0, 255), B(GEN, 9, 45, offset_level_gen, 1, 2),
    // FEEDBACK, RASTER, FONT
    S(33, 39, feedback_on), B(FAD, 33, 41, feedback_level, 0, 255), B(INT, 33, 45, feedback_level, 0, 255),
    B(CHC, 37, 41, feedback_fader, 0, 9), S(37, 42, feedback_level_dir), B(GEN, 37, 43, feedback_level_gen, 1, 2),
    S(33, 35, raster_on), B(CHC, 33, 37, raster_type, 0, 7), S(17, 39, font_on), S(25, 39, font_mix),
};

// Two controls on one field keep separate ranges here: vectorize_level is 200..999 on its knob and
// 200..1000 on its integer. The LENS/TWIRL rows must carry exactly the text that field_of returns
// for a pointer outside the state, because the comparison is between texts.
const std::vector<bound_row> set2 = {
    // MERGE
    S(33, 1, merge_on), B(FAD, 33, 3, merge_level, 0, 255), B(INT, 33, 7, merge_level, 0, 255),
    B(CHC, 37, 3, merge_fader, 0, 9), S(37, 4, merge_level_dir), B(GEN, 37, 5, merge_level_gen, 3, 4),
    S(33, 9, merge_swap_on),
    // GAPPER (its switch is a text cycle), SATURATION, HUE
    B(KNB, 1, 11, gapper_frames, 2, 64), B(INT, 1, 14, gapper_frames, 2, 64), B(GEN, 9, 11, gapper_gen, 3, 4),
    S(9, 12, gapper_xfd),
    B(KNB, 1, 6, saturation_level, 0, 127), B(INT, 1, 9, saturation_level, 0, 127), S(4, 6, saturation_on),
    B(GEN, 9, 6, saturation_level_gen, 3, 4),
    B(KNB, 1, 1, hue_level, 0, 383), B(INT, 1, 4, hue_level, 0, 383), S(4, 1, hue_on), B(GEN, 9, 1, hue_level_gen, 3, 4),
    // KALEIDO
    S(33, 36, kaleido_on), B(FAD, 33, 41, kaleido_size, 32, 480), B(INT, 33, 45, kaleido_size, 32, 480),
    B(GEN, 33, 39, kaleido_size_gen, 3, 4), B(CHC, 33, 38, kaleido_type, 0, 1), B(KNB, 41, 38, kaleido_rot, -64, 64),
    B(INT, 41, 41, kaleido_rot, -64, 64), B(PAD, 37, 41, kaleido_pos_x, -64, 64), B(INT, 41, 42, kaleido_pos_x, -64, 64),
    B(INT, 41, 43, kaleido_pos_y, -64, 64),
    // TILE, MODULO, VECTORIZE, HISTO-DST
    B(KNB, 17, 11, tile_size, 0, 255), B(INT, 17, 14, tile_size, 0, 255), S(20, 11, tile_on),
    B(GEN, 25, 11, tile_size_gen, 3, 4), S(33, 11, modulo_on), B(CHC, 33, 13, modulo_type, 0, 2),
    B(KNB, 17, 1, vectorize_level, 200, 999), B(INT, 17, 4, vectorize_level, 200, 1000), S(20, 1, vectorize_on),
    B(GEN, 25, 1, vectorize_level_gen, 3, 4), B(CHC, 21, 2, vectorize_type, 0, 1),
    B(KNB, 1, 16, histodistort_level, 0, 320), B(INT, 1, 19, histodistort_level, 0, 320), S(4, 16, histodistort_on),
    B(GEN, 9, 16, histodistort_level_gen, 3, 4),
    // LENS/TWIRL (the bar and the integer bind module values outside the state), COPPER
    S(5, 21, lens_twirl_on), {FAD, 1, 21, "outside the state", SIZE_MAX, 0, 255},
    {INT, 1, 25, "outside the state", SIZE_MAX, 0, 255},
    B(FAD, 17, 21, copper_level, 0, 255), B(INT, 17, 25, copper_level, 0, 255), S(21, 21, copper_on),
    B(CHC, 21, 22, copper_type, 0, 6), B(GEN, 21, 23, copper_level_gen, 3, 4), S(26, 21, copper_shade),
    // GAMMA, PIXEL INT
    S(33, 15, gamma_on), B(FAD, 33, 17, gamma_level, 0, 255), B(INT, 33, 21, gamma_level, 0, 255),
    B(KNB, 17, 27, pixelate_interpol_size, 0, 255), B(INT, 17, 30, pixelate_interpol_size, 0, 255),
    S(20, 27, pixelate_interpol_on), B(GEN, 25, 27, pixelate_interpol_size_gen, 3, 4),
    // 3D PLANE (its knob and integer go through callbacks)
    S(33, 23, plane3d_on), B(GEN, 38, 25, plane3d_angle_gen, 3, 4), B(CHC, 37, 26, plane3d_angle_control, 0, 2),
    B(FAD, 33, 30, plane3d_scale, 0, 255), B(INT, 33, 34, plane3d_scale, 0, 255), B(PAD, 37, 30, plane3d_pos_x, -64, 64),
    B(INT, 41, 31, plane3d_pos_x, -64, 64), B(INT, 41, 32, plane3d_pos_y, -64, 64),
    // LUMA PIX, LUMA BLUR, EMBOSS BL, GAUSS. BL, CONTOUR
    B(KNB, 17, 32, luma_pixel_size, 0, 255), B(INT, 17, 35, luma_pixel_size, 0, 255), S(20, 32, luma_pixel_on),
    B(GEN, 25, 32, luma_pixel_size_gen, 3, 4), B(CHC, 21, 33, luma_pixel_type, 0, 3),
    B(KNB, 1, 27, luma_blur_size, 0, 255), B(INT, 1, 30, luma_blur_size, 0, 255), S(4, 27, luma_blur_on),
    B(GEN, 9, 27, luma_blur_size_gen, 3, 4), B(CHC, 5, 28, luma_blur_type, 0, 3),
    B(KNB, 1, 32, emboss_blur_size, 0, 255), B(INT, 1, 35, emboss_blur_size, 0, 255), S(4, 32, emboss_blur_on),
    B(GEN, 9, 32, emboss_blur_size_gen, 3, 4),
    B(KNB, 1, 37, gausian_size, 0, 255), B(INT, 1, 40, gausian_size, 0, 255), S(4, 37, gausian_on),
    B(GEN, 9, 37, gausian_size_gen, 3, 4), B(CHC, 5, 38, gausian_type, 0, 2),
    B(KNB, 17, 37, countour_step, 16, 255), B(INT, 17, 40, countour_step, 16, 255), S(20, 37, countour_on),
    B(GEN, 25, 37, countour_step_gen, 3, 4), B(CHC, 21, 38, countour_type, 0, 5),
    // VERTIC 3D, RADIAL 3D, STRETCH, ANAGLYPH
    B(KNB, 1, 42, vertical3d_size, 0, 255), B(INT, 1, 45, vertical3d_size, 0, 255), S(4, 42, vertical3d_on),
    B(GEN, 9, 42, vertical3d_size_gen, 3, 4), B(CHC, 5, 43, vertical3d_type, 0, 4),
    B(KNB, 17, 42, sphere3d_size, 0, 255), B(INT, 17, 45, sphere3d_size, 0, 255), S(20, 42, sphere3d_on),
    B(GEN, 25, 42, sphere3d_size_gen, 3, 4),
    B(KNB, 17, 6, stretch_level, 0, 255), B(INT, 17, 9, stretch_level, 0, 255), S(20, 6, stretch_on),
    B(GEN, 25, 6, stretch_level_gen, 3, 4), B(CHC, 21, 7, stretch_type, 0, 3),
    B(KNB, 17, 16, anaglyph_level, 0, 255), B(INT, 17, 19, anaglyph_level, 0, 320), S(20, 16, anaglyph_on),
    B(GEN, 25, 16, anaglyph_level_gen, 3, 4), B(CHC, 21, 17, anaglyph_type, 0, 1),
};

// For generator selectors lo and hi are the first and second code in that order, not a sorted
// range: grad_interval_pos_gen has 6, 5 while its neighbour grad_interval_gen has 5, 6. Swapping
// them would describe a different item.
const std::vector<bound_row> set3 = {
    // MEDIAN, PIXEL SORT, CRT RASTER
    B(KNB, 1, 1, median_level, 0, 127), B(INT, 1, 4, median_level, 0, 127), S(4, 1, median_on),
    B(GEN, 9, 1, median_level_gen, 5, 6), B(CHC, 5, 2, median_type, 0, 1), S(1, 6, pixel_sort_on),
    B(CHC, 1, 8, pixel_sort_type, 0, 3), S(1, 11, crt_on), B(CHC, 1, 13, crt_type, 0, 2),
    // RGB SPLIT
    B(KNB, 1, 15, rgb_split_level, 0, 127), B(INT, 1, 18, rgb_split_level, 0, 127), S(4, 15, rgb_split_on),
    B(GEN, 9, 15, rgb_split_level_gen, 5, 6), B(CHC, 5, 16, rgb_split_level_type, 0, 2),
    B(PAD, 1, 20, rgb_split_rx, -96, 96), S(6, 20, rgb_split_r_wrap), B(INT, 6, 21, rgb_split_rx, -96, 96),
    B(INT, 6, 22, rgb_split_ry, -96, 96), B(GEN, 6, 23, rgb_split_r_gen, 56, 12),
    B(PAD, 1, 25, rgb_split_gx, -96, 96), S(6, 25, rgb_split_g_wrap), B(INT, 6, 26, rgb_split_gx, -96, 96),
    B(INT, 6, 27, rgb_split_gy, -96, 96), B(GEN, 6, 28, rgb_split_g_gen, 56, 12),
    B(PAD, 1, 30, rgb_split_bx, -96, 96), S(6, 30, rgb_split_b_wrap), B(INT, 6, 31, rgb_split_bx, -96, 96),
    B(INT, 6, 32, rgb_split_by, -96, 96), B(GEN, 6, 33, rgb_split_b_gen, 56, 12),
    // GRADIENT SHADE
    B(INT, 17, 28, grad_interval, 1, 256), B(CHC, 17, 29, grad_interval_type, 0, 4),
    B(GEN, 25, 29, grad_interval_gen, 5, 6), B(INT, 17, 30, grad_interval_pos, 0, 255),
    B(GEN, 25, 30, grad_interval_pos_gen, 6, 5), B(COL, 40, 27, grad_high_color_r, 0, 0),
    B(COL, 33, 27, grad_low_color_r, 0, 0),
    // GRAD MAP, VECTOR GRAD (no fader maps loaded: the maps' maxima stay 0)
    S(17, 1, grad_map_on), B(FAD, 17, 7, grad_map_level, 0, 255), B(INT, 17, 11, grad_map_level, 0, 255),
    B(CHC, 21, 7, grad_map_fader, 0, 9), S(21, 8, grad_map_level_dir), B(GEN, 21, 9, grad_map_level_gen, 5, 6),
    B(INT, 22, 3, grad_map_pic, 0, 0), S(22, 4, grad_map_inv),
    S(17, 13, vector_grad_on), B(FAD, 17, 20, vector_grad_level, 0, 255), B(INT, 17, 24, vector_grad_level, 0, 255),
    B(CHC, 21, 20, vector_grad_fader, 0, 9), S(21, 21, vector_grad_level_dir),
    B(GEN, 21, 22, vector_grad_level_gen, 5, 6), B(INT, 22, 15, vector_grad_pic, 0, 0), S(22, 16, vector_grad_inv),
    S(17, 33, sharpen_on),
    // CORRECTIONS
    B(FAD, 1, 35, corrections_con, 0, 128), B(FAD, 5, 35, corrections_brt, 0, 255),
    B(FAD, 9, 35, corrections_crz, 0, 255), B(FAD, 13, 35, corrections_col, 0, 255), S(17, 35, corrections_on),
    B(INT, 17, 36, corrections_con, 0, 128), B(INT, 17, 37, corrections_brt, 0, 255),
    B(INT, 17, 38, corrections_crz, 0, 255), B(INT, 17, 39, corrections_col, 0, 255),
    B(GEN, 25, 36, corrections_con_gen, 5, 6), B(GEN, 25, 37, corrections_brt_gen, 5, 6),
    B(GEN, 25, 38, corrections_crz_gen, 5, 6), B(GEN, 25, 39, corrections_col_gen, 5, 6),
    // KEY
    B(FAD, 1, 41, key_low, 0, 255), B(FAD, 5, 41, key_hi, 0, 255), B(FAD, 9, 41, key_col, 0, 255),
    B(FAD, 13, 41, key_fad, 0, 255), S(17, 41, hologram_on), B(INT, 17, 42, key_low, 0, 255),
    B(INT, 17, 43, key_hi, 0, 255), B(INT, 17, 44, key_col, 0, 255), B(INT, 17, 45, key_fad, 0, 255),
    B(GEN, 25, 42, key_low_gen, 5, 6), B(GEN, 25, 43, key_hi_gen, 5, 6), B(GEN, 25, 44, key_col_gen, 5, 6),
    B(GEN, 25, 45, key_fad_gen, 5, 6),
    // OVERLAY (no pictures listed: the picture's maximum stays 0)
    S(33, 1, overlay_on), B(INT, 38, 3, overlay_pic, 0, 0), B(INT, 38, 4, overlay_pic_len, 0, 999),
    B(GEN, 38, 5, overlay_pic_len_gen, 5, 6), B(FAD, 33, 7, overlay_level, 0, 255),
    B(INT, 33, 11, overlay_level, 0, 255), B(CHC, 37, 7, overlay_fader, 0, 10), S(37, 8, overlay_level_dir),
    B(GEN, 37, 9, overlay_level_gen, 5, 6), B(PAD, 33, 13, overlay_pos_x, -960, 960),
    B(FMT, 38, 14, overlay_pos_x, -960, 960), B(FMT, 38, 15, overlay_pos_y, -960, 960),
    B(GEN, 38, 16, overlay_pos_gen, 56, 12),
    // PUSH RGB / POP
    S(33, 18, push_rgb), S(33, 22, pop_r), S(33, 23, pop_g), S(33, 24, pop_b), B(CHC, 38, 22, pop_r_src, 0, 6),
    B(CHC, 38, 23, pop_g_src, 0, 6), B(CHC, 38, 24, pop_b_src, 0, 6),
    // BLOCK SWAP
    S(33, 33, block_swap_on), B(INT, 33, 39, block_swap_rand, 0, 512), B(FAD, 33, 35, block_swap_rand, 0, 255),
    B(CHC, 37, 35, block_swap_rand_type, 0, 2), B(GEN, 37, 36, block_swap_rand_gen, 5, 6),
    B(INT, 37, 37, block_swap_rand_seed, 0, 256), B(KNB, 33, 41, block_swap_size, 16, 512),
    B(INT, 33, 44, block_swap_size, 16, 512), B(CHC, 37, 41, block_swap_type, 0, 2),
    B(GEN, 37, 42, block_swap_size_gen, 5, 6),
};

// What every page holds besides its blocks: the two generator blocks of generators 2p + 1
// and 2p + 2 at (1, 47) and (21, 47), the "+" switch and the all-effects switch.
std::vector<bound_row> with_common_rows(std::vector<bound_row> rows, int32_t page)
{
    // Page 1 gives n = 2 and 3, that is gens[2] and gens[3], which are generators 3 and 4 when
    // counted from one.
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t n = 2 * page + k, gx = k == 0 ? 1 : 21;
        // The index is known only at run time, so the element's offset is worked out by hand: the
        // start of the array plus n whole param_gen, to which the field's own offset is added
        // below.
        const size_t gen = offsetof(pfx_state, gens) + n * sizeof(param_gen);
        const size_t fields[4] = {offsetof(param_gen, rand), offsetof(param_gen, sin), offsetof(param_gen, freq),
                                  offsetof(param_gen, hold)};
        // The bars stand two columns apart in row 47 and their integers below one another in
        // column gx + 8. For the right block, gx = 21, that is bars at columns 21, 23, 25 and 27
        // and integers at column 29, rows 48 to 51.
        for (int32_t i = 0; i < 4; ++i) {
            rows.push_back({FAD, gx + 2 * i, 47, "generator field", gen + fields[i], 0, 127});
            rows.push_back({INT, gx + 8, 48 + i, "generator field", gen + fields[i], 0, 127});
        }
    }
    // These two switches sit at the same cells and bind the same bytes on the three pages,
    // whatever the page number.
    rows.push_back({TGL, 41, 47, "plusfx_on", offsetof(pfx_state, plusfx_on), 0, 0});
    rows.push_back({TGL, 41, 50, "allfx_on", offsetof(pfx_state, allfx_on), 0, 0});
    // The rows came in by value, so the additions leave the shared table of the page untouched.
    return rows;
}

// Turns the address an item is bound to into the name of the field, using the expected rows as the
// dictionary. This way the actual and the expected descriptions can be compared as plain text.
std::string field_of(const void *p, const std::vector<bound_row> &rows)
{
    const auto *base = reinterpret_cast<const char *>(&pfx_working_state);
    const auto *at = static_cast<const char *>(p);
    // Must come before the subtraction is turned into an unsigned offset. The address just past
    // the state counts as outside.
    if (at < base || at >= base + sizeof(pfx_state))
        return "outside the state";
    const size_t offset = static_cast<size_t>(at - base);
    // The first match is enough, since rows with equal offsets carry equal names, such as the bar
    // and the integer of one level.
    for (const bound_row &r : rows)
        if (r.offset == offset)
            return r.field;
    // A field of the state that no row mentions. The text matches no expected name, so the item is
    // reported as extra and the number tells which byte it is bound to.
    return "offset " + std::to_string(offset);
}

// The one place that formats a description, used for expected and actual items alike; a change to
// the format therefore affects both sides equally. The red level's bar, for example, ends in "at (
// 1, 1) red_level 0..255".
std::string describe(int32_t type, int32_t col, int32_t row, const std::string &field, int32_t lo, int32_t hi)
{
    char text[160];
    // The widths only align the listing. A text longer than the buffer would be cut by snprintf,
    // not written past its end.
    std::snprintf(text, sizeof text, "type %2d at (%2d,%2d) %s %d..%d", type, col, row, field.c_str(), lo, hi);
    return text;
}

// The page's items of the bound types, described as the expected rows are.
std::vector<std::string> bound_items(const panel &page, const std::vector<bound_row> &rows)
{
    std::vector<std::string> out;
    for (const panel_item *i = page.first_item; i; i = i->next) {
        // The descriptor is untyped; the item's type alone says which structure it points to, so
        // each case below must cast to the structure that belongs to its label.
        const void *d = i->descriptor;
        const int32_t t = i->type;
        // Takes the cell and type from the current item, leaving each case to supply the bound
        // address and range.
        auto add = [&](const void *field, int32_t lo, int32_t hi) {
            out.push_back(describe(t, i->column, i->row, field_of(field, rows), lo, hi));
        };
        // A new item type that should be checked needs a case here, a short name in the enum and
        // rows in the tables.
        switch (t) {
        case FAD: { auto *f = static_cast<const fader_item *>(d); add(f->value, f->min, f->max); break; }
        case INT: { auto *f = static_cast<const int_item *>(d); add(f->value, f->min, f->max); break; }
        case FMT: { auto *f = static_cast<const int_format_item *>(d); add(f->value, f->min, f->max); break; }
        case KNB: { auto *f = static_cast<const knob_item *>(d); add(f->value, f->min, f->max); break; }
        case TGL: add(static_cast<const toggle_item *>(d)->value, 0, 0); break;
        // A list of 10 entries is described as 0..9, the form in which the tables give it.
        case CHC: { auto *f = static_cast<const choice_item *>(d); add(f->index, 0, f->count - 1); break; }
        // The two codes stand in place of a range, first code first.
        case GEN: { auto *f = static_cast<const generator_selector_item *>(d); add(f->target, f->first_code, f->second_code); break; }
        // The y half of the pad is left out here, as one description has room for one field.
        case PAD: { auto *f = static_cast<const xy_pad_item *>(d); add(f->x_value, f->x_min, f->x_max); break; }
        case COL: add(static_cast<const colour_picker_item *>(d)->red, 0, 0); break;
        // Texts, buttons and other items without a directly bound value are passed over, so the
        // tables need no rows for them.
        default: break;
        }
    }
    // std::set_difference requires both of its ranges to be sorted by the same order.
    std::sort(out.begin(), out.end());
    return out;
}

// An empty subclass gives these tests a suite name of their own while they keep the set-up and
// helpers of the shared fixture.
class pfx_pages_test : public pfx_windows_test {};

// Compares page and table in both directions, so an item that is absent, misplaced, bound
// elsewhere or given another range fails, and so does an item the table doesn't know.
TEST_F(pfx_pages_test, EveryBoundItemHasItsCellFieldAndRange)
{
    // Indexed by page number, so the order must follow that of pfx_page_panels. Pointers avoid
    // copying the tables here; with_common_rows makes the copy it extends.
    const std::vector<bound_row> *const tables[3] = {&set1, &set2, &set3};
    for (int32_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(pfx_page_panels[page].name);
        const std::vector<bound_row> rows = with_common_rows(*tables[page], page);
        std::vector<std::string> expected;
        for (const bound_row &r : rows)
            expected.push_back(describe(r.type, r.col, r.row, r.field, r.lo, r.hi));
        // The tables are grouped by effect, not sorted as text, so this step can't be dropped.
        std::sort(expected.begin(), expected.end());
        const std::vector<std::string> actual = bound_items(pfx_page_panels[page], rows);
        // An item with a wrong range shows up twice: its expected text under missing and its
        // actual text under extra. Repeated texts are counted, so two equal items against one row
        // leave one extra.
        std::vector<std::string> missing, extra;
        std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
        std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        // ADD_FAILURE lets the test go on, so one run lists every difference of the three pages.
        for (const std::string &m : missing)
            ADD_FAILURE() << "missing: " << m;
        for (const std::string &e : extra)
            ADD_FAILURE() << "not in the table: " << e;
    }
}

// Completes the pad rows of the tables, which hold the x half. The nine cases are the nine pads
// listed there; a pad added to a table needs a case here as well.
TEST_F(pfx_pages_test, PadsBindTheirSecondFieldWithItsRange)
{
    struct pad_case {
        int32_t page, col, row;
        // Compared as a byte distance from the start of the state, not by name.
        size_t y_field;
        int32_t y_min, y_max;
    };
    // Ranges are those of the y axis and may differ from the x range in the tables: the POSITION
    // pad runs to 479 here and to 639 there, the last row and column of a 640 x 480 frame.
    const pad_case cases[] = {
        {0, 37, 23, offsetof(pfx_state, emboss_y), -32, 32},   {0, 17, 19, offsetof(pfx_state, pos_y), 0, 479},
        {0, 17, 24, offsetof(pfx_state, shift_y), -64, 64},    {1, 37, 41, offsetof(pfx_state, kaleido_pos_y), -64, 64},
        {1, 37, 30, offsetof(pfx_state, plane3d_pos_y), -64, 64}, {2, 1, 20, offsetof(pfx_state, rgb_split_ry), -96, 96},
        {2, 1, 25, offsetof(pfx_state, rgb_split_gy), -96, 96}, {2, 1, 30, offsetof(pfx_state, rgb_split_by), -96, 96},
        {2, 33, 13, offsetof(pfx_state, overlay_pos_y), -960, 960},
    };
    for (const pad_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        // Stays null when the page has no pad at that cell.
        const xy_pad_item *pad = nullptr;
        for (const panel_item *i = pfx_page_panels[c.page].first_item; i; i = i->next)
            if (i->type == item_xy_pad && i->column == c.col && i->row == c.row)
                pad = static_cast<const xy_pad_item *>(i->descriptor);
        // Has to end the test on failure, because the lines below read through the pointer.
        ASSERT_NE(pad, nullptr);
        // Distance in bytes between the bound value and the start of the state. The expected
        // offset is cast to a signed type so that both sides of the comparison have the same
        // signedness.
        EXPECT_EQ(reinterpret_cast<const char *>(pad->y_value) - reinterpret_cast<const char *>(&pfx_working_state),
                  static_cast<ptrdiff_t>(c.y_field));
        EXPECT_EQ(pad->y_min, c.y_min);
        EXPECT_EQ(pad->y_max, c.y_max);
    }
}

// ---- Callbacks -----------------------------------------------------------------------------------

using namespace pfx_page_callbacks;

// Calls the callbacks directly, without any panel or mouse, and reads the result from the shared
// working state. That state outlives a step, so values are set before they are relied on and some
// are put back at the end.
TEST_F(pfx_pages_test, SwitchesThatSetTwoBytes)
{
    pfx_state &s = pfx_working_state;
    strobo_set(1);
    EXPECT_EQ(s.strobo_on, 1);
    EXPECT_EQ(s.strobo_phase, 1);
    EXPECT_EQ(strobo_get(), 1);
    strobo_set(0);
    EXPECT_EQ(s.strobo_on + s.strobo_phase, 0);
    zoom2x_set(1);
    EXPECT_EQ(s.zoom2x_on, 1);
    EXPECT_EQ(s.zoom2x_target, 1);
    zoom2x_set(0);
    EXPECT_EQ(s.zoom2x_on + s.zoom2x_target, 0);

    // Values other than 0, so that the zeros expected after switching on can come only from
    // gapper_set.
    s.gapper_counter = 9;
    s.gapper_filled = 3;
    gapper_set(1);
    EXPECT_EQ(s.gapper_on, 1);
    EXPECT_EQ(s.gapper_counter, 0);
    EXPECT_EQ(s.gapper_filled, 0);
    // Switching off must leave the counter alone: 4 stays 4. The restart belongs to switching on.
    s.gapper_counter = 4;
    gapper_set(0);
    EXPECT_EQ(s.gapper_on, 0);
    EXPECT_EQ(s.gapper_counter, 4);

    // SCREENSHOT: on asks for a shot, off lets the held one go.
    s.screenshot_hold = 0;
    // The switch writes one field and reads another. Asking sets screenshot_request, but the
    // switch shows as off until screenshot_hold is set, which the test does by hand below.
    screenshot_set(1);
    EXPECT_EQ(s.screenshot_request, 1);
    EXPECT_EQ(screenshot_get(), 0);
    s.screenshot_hold = 1;
    EXPECT_EQ(screenshot_get(), 1);
    screenshot_set(0);
    EXPECT_EQ(s.screenshot_hold, 0);
    s.screenshot_request = 0;

    // A position that is too high isn't stored as given: 7 ends up as 3.
    plusfx_pos_set(7);
    EXPECT_EQ(s.plusfx_pos, 3);
    plusfx_pos_set(0);
}

// Covers lists whose row number differs from the stored value, and what a list reports when the
// stored value belongs to none of its rows.
TEST_F(pfx_pages_test, OptionListsMapRowsToValues)
{
    pfx_state &s = pfx_working_state;
    // Sizes run from 1 to 6 and rows from 0 to 5, so row = size - 1: size 6 is row 5, and row 2
    // stores size 3.
    s.blur_size = 6;
    EXPECT_EQ(blur_row_get(), 5); // row "124"
    blur_row_set(2);
    EXPECT_EQ(s.blur_size, 3);
    for (int32_t type : {0, 1, 2}) {
        s.emboss_type = static_cast<uint8_t>(type);
        EXPECT_EQ(emboss_type_get(), type);
    }
    s.emboss_type = 3; // set by a command: no row lit
    EXPECT_EQ(emboss_type_get(), -1);
    // Far outside the list, as a byte can be. The getter has to answer -1 instead of a row number
    // that doesn't exist.
    s.difference_type = 200;
    EXPECT_EQ(difference_type_get(), -1);
    difference_type_set(1);
    EXPECT_EQ(s.difference_type, 1);

    // All four start at 9 so that a partial reset can be told from a full one: argument 3 clears
    // shift_x and leaves pos_x at 9, argument 0 clears the four together.
    s.pos_x = s.pos_y = s.shift_x = s.shift_y = 9;
    position_reset(3);
    EXPECT_EQ(s.shift_x, 0);
    EXPECT_EQ(s.pos_x, 9);
    position_reset(0);
    EXPECT_EQ(s.pos_x + s.pos_y + s.shift_x + s.shift_y, 0);
}

// One bar and one integer serve both effects by having their value pointers switched. Neither
// target lies in pfx_state, which is why the SET 2 table lists these two items as outside the
// state.
TEST_F(pfx_pages_test, LensTwirlAndThePlaneAngleRebindTheirItems)
{
    pfx_state &s = pfx_working_state;
    // The mode is written directly, past lens_twirl_set, so the getter runs before the pointers
    // are examined.
    s.twirl_mode = 1;
    EXPECT_EQ(lens_twirl_get(), 1);
    EXPECT_EQ(lens_twirl_bar->value, &twirl_level);
    EXPECT_EQ(lens_twirl_int->value, &twirl_level);
    // The setter takes the opposite path, back to the lens; the getter is called again before the
    // pointers are compared.
    lens_twirl_set(0);
    EXPECT_EQ(lens_twirl_get(), 0);
    EXPECT_EQ(lens_twirl_bar->value, &lens_level);
    EXPECT_EQ(lens_twirl_int->value, &lens_level);

    // Three different angles, so that the value returned tells which axis was read: axis 0 gives
    // 10, axis 1 gives 20, axis 2 gives 30.
    s.plane3d_angle_x = 10;
    s.plane3d_angle_y = 20;
    s.plane3d_angle_z = 30;
    for (int32_t axis : {0, 1, 2}) {
        s.plane3d_angle_control = static_cast<uint8_t>(axis);
        EXPECT_EQ(plane3d_angle_get(), 10 * (axis + 1));
    }
    // Relies on the loop above having left plane3d_angle_control at 2. The write must reach that
    // axis and leave x at 10.
    plane3d_angle_set(99); // the z axis chosen
    EXPECT_EQ(s.plane3d_angle_z, 99);
    EXPECT_EQ(s.plane3d_angle_x, 10);
}

TEST_F(pfx_pages_test, SnapFmapAsksForASnapshotAndRedrawsTheMapPreviews)
{
    pfx_working_state.fader_snap = 0;
    // Both sets of remembered previews start from 2, so the -1 found afterwards must have been
    // written by the click. Forgetting one of the two would leave that window's previews marked as
    // already shown.
    for (int32_t f = 0; f < 3; ++f)
        mixer_windows.map_preview_shown[f] = fader_map_preview_shown[f] = 2;
    snap_fmap_click();
    EXPECT_EQ(pfx_working_state.fader_snap, 1);
    for (int32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(mixer_windows.map_preview_shown[f], -1);
        EXPECT_EQ(fader_map_preview_shown[f], -1);
    }
    pfx_working_state.fader_snap = 0;
}

// The fitted size is the largest one, not above the size asked for, that divides the frame's
// width, its height or both, depending on the type. Sizes of 0 and below come back unchanged.
TEST_F(pfx_pages_test, BlockSizeFitsTheFrame)
{
    struct fit_case {
        uint8_t type; // 0 square, 1 horizontal, 2 vertical
        // For 100, square and horizontal give 80 (640 / 80 = 8, 480 / 80 = 6), while vertical
        // gives 96 (480 / 96 = 5). For 79, horizontal gives 64 (640 / 64 = 10) and vertical 60
        // (480 / 60 = 8).
        int32_t size, fitted;
    };
    // 640 x 480: 80 divides both, 64 only the width (and 480 / 60 the height).
    const fit_case cases[] = {{0, 100, 80}, {0, 17, 16}, {0, 80, 80}, {1, 100, 80}, {1, 79, 64},
                              {2, 79, 60}, {2, 100, 96}, {0, 10, 10}, {0, 0, 0}, {0, -5, -5}};
    for (const fit_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.size));
        pfx_working_state.block_swap_type = c.type;
        pfx_working_state.block_swap_size = c.size;
        // Reads the type and the size from the working state and writes the fitted size over the
        // one asked for, so both have to be set again for each case.
        block_size_fit();
        EXPECT_EQ(pfx_working_state.block_swap_size, c.fitted);
    }
}

TEST_F(pfx_pages_test, GammaTextAndCurve)
{
    struct text_case {
        int32_t g;
        const char *text;
    };
    // Up to 128 these texts follow g / 128, above it 1 + (g - 128) / 64: 64 gives 0.500, 192 gives
    // 2.000 and 255 gives 1 + 127 / 64 = 2.984. Both halves meet at 1.000.
    const text_case texts[] = {{0, "#02#~231~=#00#0.000"}, {128, "#02#~231~=#00#1.000"}, {255, "#02#~231~=#00#2.984"},
                               {64, "#02#~231~=#00#0.500"}, {192, "#02#~231~=#00#2.000"}};
    for (const text_case &c : texts) {
        pfx_working_state.gamma_level = c.g;
        EXPECT_STREQ(gamma_text(0, nullptr), c.text) << c.g;
    }

    // At 128 the curve's gamma is 0.9921875: column x has its point at
    // 23 - trunc(23 (x / 23)^(1 / 0.9921875)), worked out apart (double precision).
    picture_item view{&pfx_pictures.gamma_curve, "", nullptr, nullptr, 0};
    // The curve is drawn anew only for a level other than the last one drawn, which an earlier
    // case may have left at 128: another level first.
    pfx_working_state.gamma_level = 127;
    gamma_curve_draw(&view);
    // Cleared between the two draws, so that a value above 0 afterwards proves the second call
    // drew.
    view.redraws_left = 0;
    pfx_working_state.gamma_level = 128;
    gamma_curve_draw(&view);
    // A reference to the shared picture, so the checks after later draws see the new pixels.
    const picture &p = pfx_pictures.gamma_curve;
    ASSERT_NE(p.pixels, nullptr);
    EXPECT_GT(view.redraws_left, 0);
    // Indexed by column, with row 0 at the top. Column 2 gives 23 (2 / 23)^(1 / 0.9921875) = 1.96,
    // cut to 1, hence row 22. The cut puts the inner points one row below the diagonal; a rounding
    // version would land on the diagonal itself.
    const int32_t point_rows[24] = {23, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                    12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  0};
    for (int32_t x = 0; x < 24; ++x)
        EXPECT_EQ(p.pixels[point_rows[x] * 24 + x], 255) << "column " << x;
    // The top left corner is touched by neither the curve nor the diagonal.
    EXPECT_EQ(p.pixels[0 * 24 + 0], 64);
    // Column 2 has its diagonal pixel at row 23 - 2 = 21, just above the curve's point at row 22,
    // so it isn't painted over.
    EXPECT_EQ(p.pixels[21 * 24 + 2], 128); // the diagonal, k = 1
    // At 0 the gamma is below 0: the points of columns 0..22 fall to the bottom row (powers
    // too large for a float), the last column's is at the top and joins them by a run.
    pfx_working_state.gamma_level = 0;
    view.redraws_left = 0;
    gamma_curve_draw(&view);
    for (int32_t x = 0; x < 23; ++x)
        EXPECT_EQ(p.pixels[23 * 24 + x], 255) << x;
    // The run fills rows 0 to 22 of the last column and stops one short of the bottom row, where
    // column 22 has its point. The corner checked next therefore keeps its 64.
    for (int32_t y = 0; y < 23; ++y)
        EXPECT_EQ(p.pixels[y * 24 + 23], 255) << y;
    EXPECT_EQ(p.pixels[23 * 24 + 23], 64);
    // The same level again draws nothing.
    view.redraws_left = 0;
    gamma_curve_draw(&view);
    EXPECT_EQ(view.redraws_left, 0);
}

// The preview is 32 x 24 pixels for a 640 x 480 frame, one pixel for 20 x 20. Tests the drawing
// for a given position, then the way back from a mouse press to a position.
TEST_F(pfx_pages_test, Zoom2xPreviewFollowsThePosition)
{
    picture_item view{&pfx_pictures.zoom2x_preview, "", nullptr, nullptr, 0};
    pfx_working_state.zoom2x_pos_x = 639; // cx 16, px 31
    pfx_working_state.zoom2x_pos_y = 0;   // cy 0, py 0
    zoom2x_preview_draw(&view);
    const picture &p = pfx_pictures.zoom2x_preview;
    // The mark of the position is sampled at its centre (31, 0) and two pixels to the left and
    // below, the directions that are still inside the picture from this corner.
    EXPECT_EQ(p.pixels[0 * 32 + 31], 255);
    EXPECT_EQ(p.pixels[0 * 32 + 29], 255);
    EXPECT_EQ(p.pixels[2 * 32 + 31], 255);
    EXPECT_EQ(p.pixels[0 * 32 + 16], 128); // the 16 x 12 outline from (16, 0)
    // The outline covers columns 16 to 31 and rows 0 to 11, so this pixel is on its bottom edge.
    // The next one, at (5, 5), lies outside it.
    EXPECT_EQ(p.pixels[11 * 32 + 20], 128);
    EXPECT_EQ(p.pixels[5 * 32 + 5], 64);
    EXPECT_GT(view.redraws_left, 0);

    // A press inside the preview moves the position unless the mouse drives it.
    gui_event = {};
    gui_event.button1_held = 1;
    // The last pixel of the preview in both directions, which must map to the last position, 639
    // and 479, and not to 31 x 20 = 620 and 23 x 20 = 460.
    gui_event.x = 31;
    gui_event.y = 23;
    // With the mouse switch on, the press has to be ignored. The check uses the y position, since
    // x is already at the 639 the press would give.
    pfx_working_state.zoom2x_mouse = 1;
    zoom2x_preview_input(&view);
    EXPECT_EQ(pfx_working_state.zoom2x_pos_y, 0);
    pfx_working_state.zoom2x_mouse = 0;
    zoom2x_preview_input(&view);
    EXPECT_EQ(pfx_working_state.zoom2x_pos_x, 639);
    EXPECT_EQ(pfx_working_state.zoom2x_pos_y, 479);
    // The event is shared by the whole program; a button left held would reach the next test.
    gui_event = {};
}

TEST_F(pfx_pages_test, MapWheelsWrapAndDoNothingOverEmptyLists)
{
    // The counts are global and no list is really loaded or emptied, so they must be restored at
    // the end for the tests that follow.
    const int32_t saved_pictures = pfx_picture_count, saved_maps = fader_map_count;
    picture_item view{nullptr, "", nullptr, nullptr, 0};
    gui_event = {};
    // A point inside the 32 pixel wide picture; the wheel acts only there.
    gui_event.x = 5;
    gui_event.y = 5;
    struct wheel_case {
        int32_t count, index, wheel, after;
    };
    // The index wraps by as many turns as needed: 2 + 13 = 15 gives 0 in a list of 5, and 1 - 12 =
    // -11 gives 4, where the bare % of C++ would give -1. With a count of 0 the index stays as it
    // was, which also avoids dividing by zero.
    const wheel_case cases[] = {{5, 0, -1, 4}, {5, 4, 1, 0}, {5, 2, 13, 0}, {5, 1, -12, 4}, {1, 0, 3, 0},
                                {0, 3, 1, 3}, {0, 0, -1, 0}};
    for (const wheel_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + ": " + std::to_string(c.index) + " + " + std::to_string(c.wheel));
        gui_event.wheel = c.wheel;
        pfx_picture_count = fader_map_count = c.count;
        // Overlay and gradient map get the same count and index, so one set of cases covers both
        // handlers.
        pfx_working_state.overlay_pic = pfx_working_state.grad_map_pic = c.index;
        overlay_input(&view);
        grad_map_input(&view);
        EXPECT_EQ(pfx_working_state.overlay_pic, c.after);
        EXPECT_EQ(pfx_working_state.grad_map_pic, c.after);
    }
    // Outside the picture the wheel does nothing.
    pfx_picture_count = 5;
    pfx_working_state.overlay_pic = 0;
    // The first column to the right of the picture, so this also pins the edge: 31 would still be
    // inside.
    gui_event.x = 32;
    gui_event.wheel = 1;
    overlay_input(&view);
    EXPECT_EQ(pfx_working_state.overlay_pic, 0);
    // An index without a thumbnail shows an empty picture.
    pfx_picture_count = 0;
    // Forget the index drawn last, so that overlay_draw can't take index 0 for one already on show
    // and return early.
    map_last_index[3] = -1;
    overlay_draw(&view);
    // The view began with no picture at all. Drawing has to give it one, though one without
    // pixels, and ask for a redraw so that an old thumbnail disappears.
    ASSERT_NE(view.picture, nullptr);
    EXPECT_EQ(view.picture->pixels, nullptr);
    EXPECT_GT(view.redraws_left, 0);
    gui_event = {};
    // Put back last, once nothing here depends on the empty list any more.
    pfx_picture_count = saved_pictures;
    fader_map_count = saved_maps;
}

// The name is padded to eight cells with two alternating characters; the attribute codes between #
// signs take no cell. An odd remainder goes to the right: "xyz" leaves 5 cells, 2 before the name
// and 3 after it.
TEST_F(pfx_pages_test, FontNamesAreCentredInEightCells)
{
    const int32_t saved = pfx_font_count;
    // Copies of the two entries overwritten below, put back at the end because the font table is
    // shared.
    pfx_font saved_fonts[2] = {pfx_fonts[0], pfx_fonts[1]};
    std::snprintf(pfx_fonts[0].name, sizeof pfx_fonts[0].name, "%s", "abcd");
    std::snprintf(pfx_fonts[1].name, sizeof pfx_fonts[1].name, "%s", "xyz");
    pfx_font_count = 2;
    EXPECT_STREQ(font_name(0), "#0a#~183~~182~#00#abcd#0a#~183~~182~");
    // The padding follows the cell's position, 183 on even cells and 182 on odd ones, and doesn't
    // start anew after the name. The name fills cells 2 to 4, so the right part begins at cell 5
    // with 182.
    EXPECT_STREQ(font_name(1), "#0a#~183~~182~#00#xyz#0a#~182~~183~~182~");
    // An index beyond the count of 2 gives an empty name between two halves of four cells, not
    // whatever the table holds there.
    EXPECT_STREQ(font_name(5), "#0a#~183~~182~~183~~182~#00##0a#~183~~182~~183~~182~");
    pfx_font_count = saved;
    pfx_fonts[0] = saved_fonts[0];
    pfx_fonts[1] = saved_fonts[1];
}

TEST_F(pfx_pages_test, PagesDrawOverTheWholeWindow)
{
    // Each page opens without writing outside the surface and draws its frame: a black
    // ground inside a border of the channel's pattern, and the RST button's text on top.
    for (int32_t page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        pfx_page_select(0, page);
        frames(3);
        // Column 6 is already past the border, whose columns 1 to 4 are sampled below. The mask
        // drops the top byte, leaving the colour.
        EXPECT_EQ(screen->pixel(pfx_page_x + 6, pfx_page_y + 200) & 0xFFFFFF, 0u);
        // A pattern may contain black pixels, so a single probe could fail on a correct border.
        // One coloured pixel among the 4 x 16 sampled is enough.
        bool pattern = false;
        for (int32_t y = 200; y < 216; ++y)
            for (int32_t x = 1; x < 5; ++x)
                pattern = pattern || (screen->pixel(pfx_page_x + x, pfx_page_y + y) & 0xFFFFFF) != 0;
        EXPECT_TRUE(pattern);
        // Looks for the text anywhere in columns 81 to 127 of row 58, so the other texts of that
        // row may differ from page to page.
        EXPECT_NE(gui_row_text(81, 58, 47).find("RST"), std::string::npos);
    }
}

} // namespace
