// state.h: the posteffects state of one chain, and the run-time record of a channel.
//
// pfx_state holds everything that configures one chain: an on byte and parameters per
// effect, six parameter generators, the effect order and the pipeline positions. One exists
// per channel (channels 0..3 = decks 0..3), one is the module's working state (the reset
// template the deck glue copies channels into and out of), and one is held by every combo
// slot. States are copied whole with memcpy, so the record holds no pointers; its layout is
// fixed at 2144 bytes.
//
// Fields are named after the command keyword that sets them; an effect's on byte is
// <keyword>_on. Keywords starting with a digit ("3dsphere", "3dplane") name the fields
// sphere3d_* and plane3d_*. A _gen byte selects a generator: 0 off, 1..6 one generator,
// 12, 34, 56 a pair for an x/y parameter, 'L' and 'M' the touchpad.
//
// pfx_channel is a channel's run-time record outside the copied state (combo fades,
// automatic combo change).
#pragma once

#include "core/param_gen.h"

#include <cstddef>
#include <cstdint>

constexpr int pfx_effect_count = 60;
constexpr int pfx_channel_count = 4;
constexpr int pfx_combo_slot_count = 450;

struct pfx_pipeline_pos {
    int32_t x; // position on the operator screen's pipeline view only
    int32_t y; // the chain's sort key
};

struct pfx_state {
    // Chain control.
    uint8_t allfx_on;   // the chain of this state runs
    uint8_t plusfx_on;  // after this chain, also run the chain of channel plusfx_pos
    uint8_t plusfx_pos; // 0..3

    // NEGA, STROBO.
    uint8_t nega_on;
    uint8_t strobo_on;
    // The two run-time counters count up to 2 x delay + 2 (512), so they take 16 bits; each
    // sits in what would be a gap before the next 32-bit field, so the layout stays put.
    uint16_t strobo_counter;   // run time: frame counter
    int32_t strobo_delay;      // 0..255
    uint8_t strobo_xfd;        // cross-fading strobe
    uint8_t strobo_phase;      // run time: fade direction
    uint16_t strobo_fade_step; // run time: STROBO stays enabled while non-zero

    // FLIP, MIRROR, MIRROR SMOOTH.
    uint8_t flip_hor, flip_ver;
    uint8_t mirror_hor, mirror_ver;
    uint8_t mirror_hor_cross, mirror_ver_cross;

    // ZOOM.
    uint8_t zoom_on;
    int32_t zoom_size; // pixels cut from each side
    uint8_t zoom_size_gen;
    int32_t zoom_cache; // table key: the size the zoom table was built for, -1 = rebuild
    uint8_t zoom_aa;

    // ZOOM2X.
    uint8_t zoom2x_on;
    int32_t zoom2x_pos_x, zoom2x_pos_y;
    uint8_t zoom2x_mouse;  // the position follows the mouse
    uint8_t zoom2x_target; // set together with zoom2x_on
    uint8_t zoom2x_fade;   // run time: ZOOM2X stays enabled while non-zero

    // MOSAIC, MOSAIC 8/16, VECTORIZE, BLUR.
    uint8_t mosaic_on;
    uint8_t mosaic_type;
    int32_t mosaic_size;
    uint8_t mosaic_size_gen;
    uint8_t mosaic816_on;
    uint8_t mosaic816_type;
    uint8_t vectorize_on;
    int32_t vectorize_level;
    uint8_t vectorize_level_gen;
    uint8_t vectorize_type;
    uint8_t blur_on;
    int32_t blur_size;

    // SCREENSHOT.
    uint8_t screenshot_request;
    uint8_t screenshot_hold; // the working state's value is the reply of every message

    // SHIFT.
    int32_t pos_x, pos_y; // advanced each frame by shift_x, shift_y
    uint8_t pos_gen;
    int32_t shift_x, shift_y; // pixels per 20-ms tick
    int32_t shift_delay;      // speed factor (256 - delay) / 256

    // GRAY, THRESHOLD, POSTERIZE, DITHER.
    uint8_t gray_on;
    uint8_t trashhold_on;
    uint8_t trashhold_mix;
    int32_t trashhold_level;
    uint8_t trashhold_level_gen;
    int32_t high_color_r, low_color_r, high_color_g, low_color_g, high_color_b, low_color_b;
    uint8_t posterize_on;
    int32_t posterize_level;
    uint8_t posterize_level_gen;
    uint8_t dither_on;
    uint8_t dither_type;
    int32_t dither_level;
    uint8_t dither_level_gen;

    // FADER SNAP (one-shot), LENS/TWIRL, FONT.
    uint8_t fader_snap;
    uint8_t lens_twirl_on;
    uint8_t twirl_mode; // 0 lens, 1 twirl
    uint8_t font_on;
    uint8_t font_face;
    uint8_t font_mix;

    // LEVELS, HUE.
    int32_t red_level;
    uint8_t red_level_gen;
    int32_t green_level;
    uint8_t green_level_gen;
    int32_t blue_level;
    uint8_t blue_level_gen;
    uint8_t hue_on;
    int32_t hue_level;
    uint8_t hue_level_gen;

    // VERTICAL 3D, 3D SPHERE ("3dsphere").
    uint8_t vertical3d_on;
    uint8_t vertical3d_size_gen;
    uint8_t vertical3d_type;
    int32_t vertical3d_size;
    uint8_t sphere3d_on;
    uint8_t sphere3d_size_gen;
    uint8_t sphere3d_type;
    int32_t sphere3d_size;

    // EMBOSS, DIFFERENCE.
    uint8_t emboss_on;
    uint8_t emboss_type;
    int32_t emboss_level;
    int32_t emboss_cache_a; // table key
    int32_t emboss_x, emboss_y;
    int32_t emboss_cache_b, emboss_cache_c; // table keys
    uint8_t difference_on;
    uint8_t difference_type;

    // LUMA PIXEL, LUMA BLUR, EMBOSS BLUR, PIX. INTERPOL.
    uint8_t luma_pixel_on;
    uint8_t luma_pixel_type;
    int32_t luma_pixel_size;
    uint8_t luma_pixel_size_gen;
    uint8_t luma_blur_on;
    uint8_t luma_blur_type;
    int32_t luma_blur_size;
    uint8_t luma_blur_size_gen;
    uint8_t emboss_blur_on;
    int32_t emboss_blur_size;
    uint8_t emboss_blur_size_gen;
    uint8_t pixelate_interpol_on;
    int32_t pixelate_interpol_size;
    uint8_t pixelate_interpol_size_gen;

    // OFFSET.
    uint8_t offset_on;
    uint8_t offset_antialias;
    int32_t offset_level;
    int32_t offset_level_cache; // table key
    uint8_t offset_level_gen;
    int32_t offset_map;
    int32_t offset_map_cache; // table key

    // GAUSIAN, MODULO, COUNTOUR.
    uint8_t gausian_on;
    int32_t gausian_size;
    uint8_t gausian_type;
    uint8_t gausian_size_gen;
    uint8_t modulo_on;
    uint8_t modulo_type;
    uint8_t countour_on;
    int32_t countour_step;
    uint8_t countour_step_gen;
    uint8_t countour_type;

    // FEEDBACK IN and OUT.
    uint8_t feedback_on;
    int32_t feedback_level;
    uint8_t feedback_level_gen;
    uint8_t feedback_level_dir;
    uint8_t feedback_fader;

    // GAPPER.
    uint8_t gapper_on;
    uint8_t gapper_xfd;
    int32_t gapper_frames;
    int32_t gapper_pending; // run time
    uint8_t gapper_counter, gapper_filled; // run time

    // GAMMA, MERGE IN/OUT, MERGE SWAP, SATURATION, MEDIAN.
    uint8_t gamma_on;
    int32_t gamma_level;
    uint8_t gamma_level_gen; // kept and written back; GAMMA does not read it
    uint8_t merge_on;
    int32_t merge_level;
    uint8_t merge_level_gen;
    uint8_t merge_level_dir;
    uint8_t merge_fader;
    uint8_t merge_swap_on;
    uint8_t saturation_on;
    int32_t saturation_level; // 64 is neutral
    uint8_t saturation_level_gen;
    uint8_t median_on;
    uint8_t median_type;
    int32_t median_level;
    uint8_t median_level_gen;

    // SHARPEN, CRT, PIXEL SORT.
    uint8_t sharpen_on;
    uint8_t crt_on;
    uint8_t crt_type;
    uint8_t pixel_sort_on;
    uint8_t pixel_sort_type;

    // RGB SPLIT.
    uint8_t rgb_split_on;
    int32_t rgb_split_level;
    uint8_t rgb_split_level_gen;
    uint8_t rgb_split_level_type;
    int32_t rgb_split_rx, rgb_split_ry, rgb_split_gx, rgb_split_gy, rgb_split_bx, rgb_split_by;
    uint8_t rgb_split_r_gen, rgb_split_g_gen, rgb_split_b_gen;
    uint8_t rgb_split_r_wrap, rgb_split_g_wrap, rgb_split_b_wrap;

    // GRAP MAP.
    int32_t grad_high_color_r, grad_low_color_r, grad_high_color_g, grad_low_color_g,
        grad_high_color_b, grad_low_color_b;
    uint8_t grad_map_on;
    uint8_t grad_map_inv;
    int32_t grad_map_level;
    uint8_t grad_map_level_gen;
    uint8_t grad_map_level_dir;
    uint8_t grad_map_fader;
    int32_t grad_map_pic; // index into the fader maps

    // A second gradient block, edited only on the operator screen; no effect reads it.
    uint8_t vector_grad_inv;
    uint8_t vector_grad_on;
    int32_t vector_grad_level;
    uint8_t vector_grad_level_gen;
    uint8_t vector_grad_level_dir;
    uint8_t vector_grad_fader;
    int32_t vector_grad_pic;

    int32_t grad_interval;
    uint8_t grad_interval_gen;
    uint8_t grad_interval_type;
    int32_t grad_interval_pos;
    uint8_t grad_interval_pos_gen;

    // OVERLAY.
    uint8_t overlay_on;
    int32_t overlay_pic; // index into the posteffects picture list
    int32_t overlay_pic_len;
    uint8_t overlay_pic_len_gen;
    int32_t overlay_level;
    uint8_t overlay_level_gen; // operator screen only
    uint8_t overlay_level_dir;
    uint8_t overlay_fader;
    int32_t overlay_pos_x, overlay_pos_y;
    uint8_t overlay_pos_gen;

    // BLOCK SWAP.
    uint8_t block_swap_on;
    int32_t block_swap_size;
    uint8_t block_swap_type;
    uint8_t block_swap_size_gen;
    int32_t block_swap_rand;
    uint8_t block_swap_rand_type;
    uint8_t block_swap_rand_gen;
    int32_t block_swap_rand_seed;

    // Values edited only on the operator screen and read by no effect, but for hologram_on
    // (shown there as "KEY"), which enables the hologram effect.
    uint8_t corrections_on;
    int32_t corrections_con, corrections_brt, corrections_crz, corrections_col;
    uint8_t corrections_con_gen, corrections_brt_gen, corrections_crz_gen, corrections_col_gen;
    uint8_t hologram_on;
    int32_t key_low, key_hi, key_col, key_fad;
    uint8_t key_low_gen, key_hi_gen, key_col_gen, key_fad_gen;
    uint8_t push_rgb;
    uint8_t pop_r, pop_g, pop_b;
    uint8_t pop_r_src, pop_g_src, pop_b_src;

    // Combo fades: the delux fade level and the per-effect cross-fade modes.
    int32_t combo_fade_level;
    uint8_t trashhold_fade_mode, dither_fade_mode, difference_fade_mode;
    uint8_t flip_hor_fade_mode, flip_ver_fade_mode;
    uint8_t mirror_hor_fade_mode, mirror_ver_fade_mode;
    uint8_t mirror_hor_cross_fade_mode, mirror_ver_cross_fade_mode;

    uint8_t plane3d_angle_control; // "3dplane_angle_control": 0 x, 1 y, 2 z

    // HISTO DIST, TILE, KALEIDO, ANAGLYPH.
    uint8_t histodistort_on;
    int32_t histodistort_level;
    uint8_t histodistort_level_gen;
    uint8_t tile_on;
    int32_t tile_size;
    uint8_t tile_size_gen;
    uint8_t kaleido_on;
    int32_t kaleido_size;
    uint8_t kaleido_size_gen;
    int32_t kaleido_rot;
    int32_t kaleido_pos_x, kaleido_pos_y;
    uint8_t kaleido_type;
    uint8_t anaglyph_on;
    int32_t anaglyph_level;
    uint8_t anaglyph_level_gen;
    uint8_t anaglyph_type;

    // 3D PLANE ("3dplane").
    uint8_t plane3d_on;
    uint8_t plane3d_angle_gen;
    int32_t plane3d_angle_x, plane3d_angle_y, plane3d_angle_z;
    int32_t plane3d_scale;
    int32_t plane3d_pos_x, plane3d_pos_y;

    // RASTER, STRETCH, COPPER, ROTATE 90.
    uint8_t raster_on;
    uint8_t raster_type;
    uint8_t stretch_on;
    int32_t stretch_level; // 128 is neutral
    uint8_t stretch_level_gen;
    uint8_t stretch_type;
    uint8_t copper_on;
    int32_t copper_level;
    uint8_t copper_level_gen;
    uint8_t copper_type;
    uint8_t copper_shade;
    uint8_t rotate_90_on;
    uint8_t rotate_90_dir;
    uint8_t rotate_90_scale;

    // Stroke-painter settings: kept, set by commands and written back; nothing reads them.
    uint8_t gpf_on;
    uint8_t gpf_fill;
    uint8_t gpf_shader;
    int32_t gpf_alfa;
    int32_t gpf_pixel_start_dist;
    int32_t gpf_pixel_dist;
    int32_t gpf_pixel_similiar;
    int32_t gpf_angle_start;
    int32_t gpf_angle_start_rand;
    int32_t gpf_arc_length;
    int32_t gpf_dist_fade;
    int32_t gpf_steps;
    int32_t gpf_walk_steps;

    // GAPPER's generator selection, edited only on the operator screen; no effect reads it.
    uint8_t gapper_gen;

    // Unused: the record keeps the size every copy of it has (deck glue, combo slots,
    // clipboard, operator screen).
    uint8_t reserved[427];

    param_gen gens[6];               // generators 1..6
    int32_t effect_order[pfx_effect_count]; // the chain order, a permutation of 0..59
    pfx_pipeline_pos pipeline[pfx_effect_count]; // indexed by effect
};

static_assert(sizeof(pfx_state) == 2144);
static_assert(offsetof(pfx_state, allfx_on) == 0);
static_assert(offsetof(pfx_state, strobo_delay) == 8);
static_assert(offsetof(pfx_state, strobo_fade_step) == 14 && offsetof(pfx_state, zoom_on) == 22);
static_assert(offsetof(pfx_state, zoom_size) == 24);
static_assert(offsetof(pfx_state, gens) == 1184);
static_assert(offsetof(pfx_state, effect_order) == 1424);
static_assert(offsetof(pfx_state, pipeline) == 1664);

// The six table keys: the parameter value an effect last built a derived table for.
// -1 forces a rebuild (reset, deck copy, rotation, paste, combo change).
void pfx_state_invalidate_tables(pfx_state *state);

// Zeroes the state and gives it its reset defaults for a frame of width x height: the
// effect order 0..59, pipeline positions 0, generators cleared, table keys -1.
void pfx_state_set_defaults(pfx_state *state, int32_t width, int32_t height);

// A channel's run-time record, outside the copied state.
struct pfx_channel {
    uint8_t combo_marks[pfx_combo_slot_count];       // marks kept by the operator screen
    uint8_t autochange_select[pfx_combo_slot_count]; // slots taking part in automatic change
    uint8_t autochange_on;
    int32_t autochange_mode; // 0 upward, 1 downward, 2 pingpong, 3 rand
    int32_t autochange_time; // 1..255; one step every 50 x time ticks
    int32_t autochange_last; // last step number acted on
    uint8_t autochange_fade; // change by fading
    uint8_t fade_active;     // a combo fade runs
    int32_t fade_target;     // slot being faded to
    int32_t fade_time;       // the fade ends after 10 x time ticks
    int32_t fade_ticks;
    int32_t fade_pos;        // 0..255
    uint8_t fade_external;   // the position is driven from outside
    uint8_t fade_delux;      // copy fade_pos into the state's combo_fade_level each frame
    uint8_t combo_page;      // operator-screen page of the combo list
    pfx_state fade_from;     // the state when the fade started
    int32_t autochange_ticks;
    int32_t fade_end_pos_x, fade_end_pos_y; // SHIFT position the target reaches at the end
};

// Zeroes the record and sets its starting values (autochange_time 1, autochange_last -1,
// fade_time 5).
void pfx_channel_clear(pfx_channel *channel);
