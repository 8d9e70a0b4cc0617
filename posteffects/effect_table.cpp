// The effect table: names, apply operations and enabled tests of the 60 posteffects.
//
// An effect lands by writing its apply function in its group's file under
// posteffects/effects/ and naming it in its row below (in place of nullptr).
#include "posteffects/effect_table.h"

#include "posteffects/effects/blur_tone.h"
#include "posteffects/effects/copper_hologram.h"
#include "posteffects/effects/displacement.h"
#include "posteffects/effects/dither.h"
#include "posteffects/effects/frame_memory.h"
#include "posteffects/effects/geometric.h"
#include "posteffects/effects/gradient_overlay.h"
#include "posteffects/effects/median_sort.h"
#include "posteffects/effects/mosaic.h"
#include "posteffects/effects/raster.h"
#include "posteffects/effects/rgb_crt.h"
#include "posteffects/effects/rotate_stretch.h"
#include "posteffects/effects/tone_luma.h"

namespace {

// Joins each effect's two names and apply function to a small test that answers 1 or 0 from a
// pfx_state. The tests come in a few shapes: an on byte alone, an on byte with a level that must
// be able to change something, or settings that have no on byte and switch the effect on by
// themselves. GAPPER's test is the exception that also writes to the state, so the tests take a
// non-const pointer and calling them is not always free of effect. The table at the end is the
// only place where names, apply functions and tests are paired.
uint8_t on(uint8_t b) { return b ? 1 : 0; }

// The on byte and (the level or its generator non-zero).
uint8_t on_with_level(uint8_t on_byte, int32_t level, uint8_t gen)
{
    // A generator keeps the effect enabled at level 0, because it can move the level away from 0
    // during a run. With the on byte set, level 0 and generator 0 give 0, level 0 and generator 3
    // give 1, and a negative level also gives 1. The level is taken as int32, so 256 is not cut
    // down to a zero byte.
    return on_byte && (level != 0 || gen != 0) ? 1 : 0;
}

uint8_t is_rotate_90(pfx_state *s) { return on(s->rotate_90_on); }
// Either field is enough. The || yields 0 or 1 before the value is narrowed to the byte parameter
// of on(), so wide fields combined this way lose nothing.
uint8_t is_screenshot(pfx_state *s) { return on(s->screenshot_hold || s->screenshot_request); }
// Shares merge_on with is_merge_out but ignores the level: at merge level 0 with no generator,
// MERGE IN is still enabled while MERGE OUT is not.
uint8_t is_merge_in(pfx_state *s) { return on(s->merge_on); }
uint8_t is_median(pfx_state *s) { return on(s->median_on); }
// Needs a level or a generator, unlike is_feedback_in, which reads the same on byte alone.
uint8_t is_feedback_out(pfx_state *s) { return on_with_level(s->feedback_on, s->feedback_level, s->feedback_level_gen); }
uint8_t is_raster(pfx_state *s) { return on(s->raster_on); }
uint8_t is_lens_twirl(pfx_state *s) { return on(s->lens_twirl_on); }
// There is no separate on byte: one axis is enough to enable the effect, and clearing both turns
// it off.
uint8_t is_flip(pfx_state *s) { return on(s->flip_hor || s->flip_ver); }
uint8_t is_mirror(pfx_state *s) { return on(s->mirror_hor || s->mirror_ver); }
// Reads the cross fields, not those of is_mirror, so MIRROR and MIRROR SMOOTH can be enabled
// together.
uint8_t is_mirror_smooth(pfx_state *s) { return on(s->mirror_hor_cross || s->mirror_ver_cross); }
// A non-zero zoom2x_fade keeps the effect enabled after zoom2x_on is cleared, so a running fade is
// not cut short.
uint8_t is_zoom2x(pfx_state *s) { return on(s->zoom2x_on || s->zoom2x_fade); }
uint8_t is_zoom(pfx_state *s) { return on_with_level(s->zoom_on, s->zoom_size, s->zoom_size_gen); }
uint8_t is_mosaic(pfx_state *s) { return on_with_level(s->mosaic_on, s->mosaic_size, s->mosaic_size_gen); }
uint8_t is_mosaic816(pfx_state *s) { return on(s->mosaic816_on); }
uint8_t is_vectorize(pfx_state *s) { return on(s->vectorize_on); }
uint8_t is_blur(pfx_state *s) { return on(s->blur_on); }
uint8_t is_gausian(pfx_state *s) { return on_with_level(s->gausian_on, s->gausian_size, s->gausian_size_gen); }
uint8_t is_gray(pfx_state *s) { return on(s->gray_on); }
uint8_t is_emboss(pfx_state *s) { return on(s->emboss_on); }
uint8_t is_nega(pfx_state *s) { return on(s->nega_on); }
// As with ZOOM2X, the second field holds the effect enabled while it is non-zero, even with
// strobo_on at 0.
uint8_t is_strobo(pfx_state *s) { return on(s->strobo_on || s->strobo_fade_step); }
uint8_t is_merge_swap(pfx_state *s) { return on(s->merge_swap_on); }
uint8_t is_threshold(pfx_state *s) { return on(s->trashhold_on); }
uint8_t is_posterize(pfx_state *s) { return on_with_level(s->posterize_on, s->posterize_level, s->posterize_level_gen); }
// Only the on byte counts here, so the apply function has to cope with whatever parameter values
// the state holds, zero included.
uint8_t is_dither(pfx_state *s) { return on(s->dither_on); }
uint8_t is_font(pfx_state *s) { return on(s->font_on); }
uint8_t is_modulo(pfx_state *s) { return on(s->modulo_on); }
uint8_t is_vertical3d(pfx_state *s) { return on_with_level(s->vertical3d_on, s->vertical3d_size, s->vertical3d_size_gen); }
uint8_t is_luma_pixel(pfx_state *s) { return on_with_level(s->luma_pixel_on, s->luma_pixel_size, s->luma_pixel_size_gen); }
uint8_t is_luma_blur(pfx_state *s) { return on_with_level(s->luma_blur_on, s->luma_blur_size, s->luma_blur_size_gen); }
// Has its own on byte and size, so it is enabled independently of EMBOSS and BLUR.
uint8_t is_emboss_blur(pfx_state *s) { return on_with_level(s->emboss_blur_on, s->emboss_blur_size, s->emboss_blur_size_gen); }
uint8_t is_pixelate_interpol(pfx_state *s)
{
    return on_with_level(s->pixelate_interpol_on, s->pixelate_interpol_size, s->pixelate_interpol_size_gen);
}
uint8_t is_offset(pfx_state *s) { return on_with_level(s->offset_on, s->offset_level, s->offset_level_gen); }
uint8_t is_tile(pfx_state *s) { return on_with_level(s->tile_on, s->tile_size, s->tile_size_gen); }
// A shift is on as soon as either position is non-zero, in either direction, or a generator is
// selected. With pos_x -5 and the rest 0 it is enabled; with all three at 0 the frame would not
// move and the effect is skipped.
uint8_t is_shift(pfx_state *s) { return on(s->pos_x || s->pos_y || s->pos_gen); }
uint8_t is_difference(pfx_state *s) { return on(s->difference_on); }
uint8_t is_hue(pfx_state *s) { return on_with_level(s->hue_on, s->hue_level, s->hue_level_gen); }
// The neutral level is 64, not 0, so on_with_level would give the wrong answer: level 0 must run,
// while level 64 without a generator is skipped. A generator enables it even at 64, since it can
// move the level.
uint8_t is_saturation(pfx_state *s) { return on(s->saturation_on && (s->saturation_level != 64 || s->saturation_level_gen)); }
uint8_t is_levels(pfx_state *s)
{
    // Full level is 255 for each component and there is no on byte. One component below 255 is
    // enough, so 255, 200, 255 enables the effect, and 255, 255, 255 does so only with a generator
    // on at least one component.
    return on(s->red_level < 255 || s->green_level < 255 || s->blue_level < 255 || s->red_level_gen ||
              s->green_level_gen || s->blue_level_gen);
}
uint8_t is_sphere3d(pfx_state *s) { return on_with_level(s->sphere3d_on, s->sphere3d_size, s->sphere3d_size_gen); }
uint8_t is_plane3d(pfx_state *s) { return on(s->plane3d_on); }
// Here the level that changes nothing is 128: at 128 without a generator the effect is skipped,
// and at 0 it runs.
uint8_t is_stretch(pfx_state *s) { return on(s->stretch_on && (s->stretch_level != 128 || s->stretch_level_gen)); }
uint8_t is_countour(pfx_state *s) { return on_with_level(s->countour_on, s->countour_step, s->countour_step_gen); }
uint8_t is_histo_dist(pfx_state *s)
{
    return on_with_level(s->histodistort_on, s->histodistort_level, s->histodistort_level_gen);
}
// The on byte alone decides, so with feedback_level 0 and no generator this stays enabled while
// FEEDBACK OUT is skipped.
uint8_t is_feedback_in(pfx_state *s) { return on(s->feedback_on); }
// While GAPPER is off its frame count follows the setting, so it restarts cleanly.
uint8_t is_gapper(pfx_state *s)
{
    // The copy is made on every call while the effect is off, so a changed gapper_frames is picked
    // up before the next start. Once gapper_on is set the test leaves gapper_pending alone, and
    // the count can run down without being refilled here. A caller that skipped this test while
    // GAPPER is off would leave an old count in place.
    if (!s->gapper_on)
        s->gapper_pending = s->gapper_frames;
    return on(s->gapper_on);
}
uint8_t is_anaglyph(pfx_state *s) { return on(s->anaglyph_on); }
// The neutral level is skipped, and no generator is consulted, so a gamma left at
// pfx_gamma_neutral never runs even when switched on.
uint8_t is_gamma(pfx_state *s) { return on(s->gamma_on && s->gamma_level != pfx_gamma_neutral); }
uint8_t is_kaleido(pfx_state *s) { return on(s->kaleido_on); }
uint8_t is_copper(pfx_state *s) { return on_with_level(s->copper_on, s->copper_level, s->copper_level_gen); }
uint8_t is_crt(pfx_state *s) { return on(s->crt_on); }
uint8_t is_rgb_split(pfx_state *s) { return on(s->rgb_split_on); }
uint8_t is_block_swap(pfx_state *s) { return on(s->block_swap_on); }
uint8_t is_pixel_sort(pfx_state *s) { return on(s->pixel_sort_on); }
// Same on byte as is_merge_in, but level 0 without a generator disables it.
uint8_t is_merge_out(pfx_state *s) { return on_with_level(s->merge_on, s->merge_level, s->merge_level_gen); }
uint8_t is_fader_snap(pfx_state *s) { return on(s->fader_snap); }
uint8_t is_sharpen(pfx_state *s) { return on(s->sharpen_on); }
uint8_t is_grad_map(pfx_state *s) { return on(s->grad_map_on); }
uint8_t is_overlay(pfx_state *s) { return on(s->overlay_on); }
uint8_t is_hologram(pfx_state *s) { return on(s->hologram_on); }

} // namespace

// Each row holds the display name, the lower-case name, the apply function and the test. The
// functions in a column share one type, so a row paired with another effect's test still compiles;
// check both when adding or moving a row. More rows than pfx_effect_count fail to compile, but
// fewer leave null entries at the end. FEEDBACK and MERGE each take two rows over one on byte, so
// switching that byte affects both.
const pfx_effect pfx_effect_table[pfx_effect_count] = {
    {"ROTATE 90", "rotate_90", pfx_apply_rotate_90, is_rotate_90},
    {"SCREENSHOT", "screenshot", pfx_apply_screenshot, is_screenshot},
    {"MERGE IN", "merge_in", pfx_apply_merge_in, is_merge_in},
    {"MEDIAN", "median", pfx_apply_median, is_median},
    {"FEEDBACK OUT", "feedback_out", pfx_apply_feedback_out, is_feedback_out},
    {"RASTER", "raster", pfx_apply_raster, is_raster},
    {"LENS/TWIRL", "lens_twirl", pfx_apply_lens_twirl, is_lens_twirl},
    {"FLIP", "flip", pfx_apply_flip, is_flip},
    {"MIRROR", "mirror", pfx_apply_mirror, is_mirror},
    {"MIRROR SMOOTH", "mirror_smooth", pfx_apply_mirror_smooth, is_mirror_smooth},
    {"ZOOM2X", "zoom2x", pfx_apply_zoom2x, is_zoom2x},
    {"ZOOM", "zoom", pfx_apply_zoom, is_zoom},
    {"MOSAIC", "mosaic", pfx_apply_mosaic, is_mosaic},
    {"MOSAIC 8/16", "mosaic_8/16", pfx_apply_mosaic816, is_mosaic816},
    {"VECTORIZE", "vectorize", pfx_apply_vectorize, is_vectorize},
    {"BLUR", "blur", pfx_apply_blur, is_blur},
    {"GAUSIAN", "gausian", pfx_apply_gausian, is_gausian},
    {"GRAY", "gray", pfx_apply_gray, is_gray},
    {"EMBOSS", "emboss", pfx_apply_emboss, is_emboss},
    {"NEGA", "nega", pfx_apply_nega, is_nega},
    {"STROBO", "strobo", pfx_apply_strobo, is_strobo},
    {"MERGE SWAP", "merge_swap", pfx_apply_merge_swap, is_merge_swap},
    {"THRESHOLD", "threshold", pfx_apply_threshold, is_threshold},
    {"POSTERIZE", "posterize", pfx_apply_posterize, is_posterize},
    {"DITHER", "dither", pfx_apply_dither, is_dither},
    {"FONT", "font", pfx_apply_font, is_font},
    {"MODULO", "modulo", pfx_apply_modulo, is_modulo},
    {"VERTICAL 3D", "vertical3d", pfx_apply_vertical3d, is_vertical3d},
    {"LUMA PIXEL", "luma_pixel", pfx_apply_luma_pixel, is_luma_pixel},
    {"LUMA BLUR", "luma_blur", pfx_apply_luma_blur, is_luma_blur},
    {"EMBOSS BLUR", "emboss_blur", pfx_apply_emboss_blur, is_emboss_blur},
    {"PIX. INTERPOL", "pixelate_interpol", pfx_apply_pixelate_interpol, is_pixelate_interpol},
    {"OFFSET", "offset", pfx_apply_offset, is_offset},
    {"TILE", "tile", pfx_apply_tile, is_tile},
    {"SHIFT", "shift", pfx_apply_shift, is_shift},
    {"DIFFERENCE", "difference", pfx_apply_difference, is_difference},
    {"HUE", "hue", pfx_apply_hue, is_hue},
    {"SATURATION", "saturation", pfx_apply_saturation, is_saturation},
    {"LEVELS", "levels", pfx_apply_levels, is_levels},
    {"3D SPHERE", "3dsphere", pfx_apply_sphere3d, is_sphere3d},
    {"3D PLANE", "3dplane", pfx_apply_plane3d, is_plane3d},
    {"STRETCH", "stretch", pfx_apply_stretch, is_stretch},
    {"COUNTOUR", "countour", pfx_apply_countour, is_countour},
    {"HISTO DIST", "histo_dist", pfx_apply_histo_dist, is_histo_dist},
    {"FEEDBACK IN", "feedback_in", pfx_apply_feedback_in, is_feedback_in},
    {"GAPPER", "gapper", pfx_apply_gapper, is_gapper},
    {"ANAGLYPH", "anaglyph", pfx_apply_anaglyph, is_anaglyph},
    {"GAMMA", "gamma", pfx_apply_gamma, is_gamma},
    {"KALEIDO", "kaleido", pfx_apply_kaleido, is_kaleido},
    {"COPPER", "copper", pfx_apply_copper, is_copper},
    {"CRT", "crt", pfx_apply_crt, is_crt},
    {"RGB SPLIT", "rgb_split", pfx_apply_rgb_split, is_rgb_split},
    {"BLOCK SWAP", "block_swap", pfx_apply_block_swap, is_block_swap},
    {"PIXEL SORT", "pixel_sort", pfx_apply_pixel_sort, is_pixel_sort},
    {"MERGE OUT", "merge_out", pfx_apply_merge_out, is_merge_out},
    {"FADER SNAP", "fader_snap", pfx_apply_fader_snap, is_fader_snap},
    {"SHARPEN", "sharpen", pfx_apply_sharpen, is_sharpen},
    {"GRAP MAP", "grad_map", pfx_apply_grad_map, is_grad_map},
    {"OVERLAY", "overlay", pfx_apply_overlay, is_overlay},
    {"hologram", "hologram", pfx_apply_hologram, is_hologram},
};
